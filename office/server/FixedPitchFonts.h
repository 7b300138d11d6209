#pragma once

#include <QStringList>

// LibreOffice reads a .docx's font table for the fonts' names only: a monospace font that the
// machine lacks falls back as if it were a serif one, and code listings and aligned columns
// reflow. The server reads which fonts the document itself declares monospace.
namespace office::server {

// The fonts that the font table of the Word package at `path` declares fixed-pitch, of the
// modern family or of none, for Latin text: the Chinese, Japanese and Korean fonts that are
// fixed-pitch for their full-width characters are not among them. None for a file that is no
// package.
QStringList fixedPitchFonts(const QString& path);

} // namespace office::server
