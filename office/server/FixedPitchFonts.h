#pragma once

#include <QStringList>

// LibreOffice lays a document out by its fonts' names only: a monospace font that the
// machine lacks falls back as if it were a serif one, and code listings and aligned columns
// reflow. The server reads which fonts the document itself declares monospace.
namespace office::server {

// The fonts that the font table of the Word document at `path` (a package, or a Word 97–2003
// compound file) declares fixed-pitch, of the modern family or of none, for Latin text: the
// Chinese, Japanese and Korean fonts that are fixed-pitch for their full-width characters are not
// among them. None for a file that is neither.
QStringList fixedPitchFonts(const QString& path);

} // namespace office::server
