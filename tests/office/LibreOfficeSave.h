#pragma once

#include <QByteArray>
#include <QString>

// Documents saved by LibreOffice's own program, soffice, in a profile of the test's own: real
// files of every kind it writes, made from a small document the test wrote.
namespace fixtures {

// `bytes`, a document whose kind `extension` names ("rtf", "fodt"), saved by soffice as
// `target` (what --convert-to takes: "odt", "dot:MS Word 97 Vorlage", or a filter with its
// options). The saved file's bytes; empty when soffice saved nothing.
QByteArray savedByLibreOffice(const QByteArray& bytes, const QString& extension,
                              const QString& target);

// A flat OpenDocument text of one paragraph, `text`, whose Basic macro `macroBody` (the lines of a
// Sub) runs when the document is loaded.
QByteArray documentWithLoadMacro(const QString& text, const QString& macroBody);

// Opens the document at `path` in soffice with macros allowed (a profile of its own at macro
// security level 0) and waits until soffice ends: a load macro that ends LibreOffice has run by
// then. False when soffice did not end by itself.
bool openWithMacrosAllowed(const QString& path);

// `text` saved by LibreOffice with `filter` ("MS Word 2007 XML", "MS Word 97") under
// `password`, encrypted as LibreOffice encrypts for that format; empty on failure.
QByteArray savedWithPassword(const QString& text, const QString& filter, const QString& password);

// A hand-written RTF document of one paragraph, `text` (Latin-1).
QByteArray rtfText(const QString& text);

} // namespace fixtures
