#pragma once

#include "engine/automation/HResult.h"

#include <QString>

// The document is never opened where it lies: LibreOffice gets a copy in a folder of its own in
// the server's private folder, so that the user's folder stays exactly as it was (no lock file,
// no backup). The copy keeps the document's file name, as LibreOffice sees it when it opens the
// document itself; no other part of the path the user gave reaches a path or a URL (fields that
// name the document get the whole of it as text, DocumentNameFields.h). The server reads the
// document only through the open file the program handed it.
namespace office::server {

struct PrivateCopy {
    // The copy, or empty on failure.
    QString path;
    // On failure, why, as a code of WordErrors.h, and in words.
    automation::HRESULT failure = automation::S_OK;
    QString reason;
};

// Copies the open file `source` to `privateDir` under the last component of `fileName`; when that
// is no plain file name, under document.<ext>, the extension being that of `fileName`,
// lower-cased, when it is short and plain. Fails when the file is no regular file, is
// empty, too large, cannot be read, or is no Word document.
PrivateCopy makePrivateCopy(int source, const QString& fileName, const QString& privateDir);

} // namespace office::server
