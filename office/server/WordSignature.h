#pragma once

#include <QByteArray>

// Whether a file's first bytes are those of a format that LibreOffice opens as a Word document:
// Word for Windows 1 and 2 (their own header), Word 6, 95 and 97-2003 with their templates (a
// compound file), Word 2007 and later with templates and macro-enabled kinds (a zip package),
// RTF (which Word also saves under .doc) and Word 2003 XML. Anything else named .doc or .docx,
// such as plain text, HTML or a picture, would be opened by LibreOffice as some other kind of file,
// which Word would not do.
namespace office::server {

// How much of the file's start the check wants to see.
constexpr int wordSignatureBytes = 4096;

// `head` is the start of a file of `fileSize` bytes.
bool looksLikeWordDocument(const QByteArray& head, qint64 fileSize);

} // namespace office::server
