#pragma once

#include "common/FailureCause.h"

#include <QByteArray>
#include <QString>

// Whether a file's contents are of a kind the server converts, judged by their structure and
// never by the file's name: Word for Windows 1 and 2 (their own header), Word 6, 95 and 97-2003
// with their templates and WPS Writer's files (a compound file holding Word's main stream), Word
// 2007 and later with templates and macro-enabled kinds (a zip package whose main part is Word's),
// OpenDocument text and its templates (a zip package whose mimetype says so, or flat XML whose root
// says so), RTF and Word's XML (judged by its root element). Anything else, such as plain text,
// HTML, a picture or a spreadsheet, would be opened by LibreOffice as some other kind of file and
// laid out as garbage, or not as a text document at all.
namespace office::server {

// How much of the file's start the check wants to see: enough for the contents list of a flat XML
// package.
constexpr int wordSignatureBytes = 64 * 1024;

// `head` is the start of a file of `fileSize` bytes. A container (a compound file or a zip
// package) passes here and is judged whole by containerRefusal.
bool looksLikeWordDocument(const QByteArray& head, qint64 fileSize);

// Why the whole file at `path`, whose start is `head`, is no document of an accepted kind when it
// is a container (FailureCause::CompoundFileWithoutWord, ZipWithoutTextDocument,
// OpenDocumentNotText, OfficeOpenXmlNotWord); None when it is one, or when it is no container. A
// zip package that cannot even be read as one passes: LibreOffice says how it is damaged.
FailureCause containerRefusal(const QString& path, const QByteArray& head);

// A compound file is a Word document only when it holds Word's main stream, WordDocument, or is
// an encrypted Word 2007 package (EncryptionInfo and EncryptedPackage). LibreOffice would open
// any other compound file (a spreadsheet, an empty one) as plain text, and lay out garbage.
bool compoundFileHoldsWordDocument(const QString& path);

} // namespace office::server
