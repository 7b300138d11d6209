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

// A hand-written RTF document of one paragraph, `text` (Latin-1).
QByteArray rtfText(const QString& text);

} // namespace fixtures
