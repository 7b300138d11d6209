#pragma once

#include <automation/HResult.h>

#include <QString>

// The document is never opened where it lies: LibreOffice gets a copy in the server's private
// folder, under a name made by the server, so that the user's folder stays exactly as it was
// (no lock file, no backup) and no part of an outside name reaches a path or a URL. The server
// reads the document only through the open file the program handed it.
namespace office::server {

struct PrivateCopy {
    // The copy, or empty on failure.
    QString path;
    // On failure, why, as a code of WordErrors.h, and in words.
    automation::HRESULT failure = automation::S_OK;
    QString reason;
};

// Copies the open file `source` to `privateDir`/document.<ext>, the extension being that of
// `fileName`, lower-cased, when it is short and plain. Fails when the file is no regular file, is
// empty, too large, cannot be read, or is no Word document.
PrivateCopy makePrivateCopy(int source, const QString& fileName, const QString& privateDir);

} // namespace office::server
