#pragma once

#include <QString>

// The document is never opened where it lies: LibreOffice gets a copy in the server's private
// folder, under a name made by the server, so that the user's folder stays exactly as it was
// (no lock file, no backup) and no part of an outside name reaches a path or a URL.
namespace office::server {

// Copies `sourcePath` to `privateDir`/document.<ext>, the extension being the source's own,
// lower-cased, when it is short and plain. Returns the copy's path, or an empty string with
// `error` set when the source is no regular file, cannot be read, or is no Word document.
QString makePrivateCopy(const QString& sourcePath, const QString& privateDir, QString& error);

} // namespace office::server
