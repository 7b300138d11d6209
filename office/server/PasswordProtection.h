#pragma once

#include <QString>

// Whether a document is encrypted with a password. LibreOffice, loading without dialogs, only
// says that it could not open such a document; the file itself says why: an encrypted Word 97
// document (RC4, CryptoAPI or the old obfuscation) sets a flag in its file information block, an
// encrypted Word 2007 document is a compound file with an EncryptionInfo stream, and an
// encrypted OpenDocument file lists encryption data in its manifest.
namespace office::server {

bool wantsPassword(const QString& path);

} // namespace office::server
