#pragma once

#include "common/Result.h"

#include <QString>

// The document is never opened where it lies: LibreOffice gets a copy in a folder of its own in
// the server's private folder, so that the user's folder stays exactly as it was (no lock file,
// no backup). The copy keeps the document's file name, as LibreOffice sees it when it opens the
// document itself; no other part of the path the user gave reaches a path or a URL (fields that
// name the document get the whole of it as text, DocumentNameFields.h). The server reads the
// document only through the open file the program handed it.
namespace office::server {

// Copies the open file `source` to `privateDir` under the last component of `fileName`; when that
// is no plain file name, under document.<ext>, the extension being that of `fileName`,
// lower-cased, when it is short and plain. Gives the copy's path. Fails when the file is no
// regular file (FileMissing), is empty, too large, or no Word document, and with the system's
// reason when it cannot be read (CannotReadFile, subject `fileName`) or the copy cannot be
// written (CannotWriteFile, subject the copy).
Result<QString> makePrivateCopy(int source, const QString& fileName, const QString& privateDir);

} // namespace office::server
