#pragma once

#include <QByteArray>
#include <QString>

// Whether a file's first bytes are those of a format that LibreOffice opens as a Word document:
// Word for Windows 1 and 2 (their own header), Word 6, 95 and 97-2003 with their templates (a
// compound file), Word 2007 and later with templates and macro-enabled kinds (a zip package),
// RTF (which Word also saves under .doc) and Word's XML (judged by its root element). Anything
// else named .doc or .docx,
// such as plain text, HTML or a picture, would be opened by LibreOffice as some other kind of file,
// which Word would not do.
namespace office::server {

// How much of the file's start the check wants to see: enough for the contents list of a flat XML
// package.
constexpr int wordSignatureBytes = 64 * 1024;

// `head` is the start of a file of `fileSize` bytes.
bool looksLikeWordDocument(const QByteArray& head, qint64 fileSize);

// A compound file is a Word document only when it holds Word's main stream, WordDocument, or is
// an encrypted Word 2007 package (EncryptionInfo and EncryptedPackage). LibreOffice would open
// any other compound file (a spreadsheet, an empty one) as plain text, and lay out garbage.
bool compoundFileHoldsWordDocument(const QString& path);

} // namespace office::server
