#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Small Word documents that the tests make themselves: the least XML Word and LibreOffice accept.
namespace fixtures {

struct ZipEntry {
    QString name;
    QByteArray data;
};

// A zip archive of `entries`, stored in order; empty when it cannot be made.
QByteArray zip(const QList<ZipEntry>& entries);

// A .docx whose body holds `bodyXml` (paragraphs and a closing w:sectPr), whose document
// relationships add `relationshipsXml` and whose package adds `parts` (PNG pictures allowed).
QByteArray docx(const QString& bodyXml, const QString& relationshipsXml = {},
                const QList<ZipEntry>& parts = {});

// Portrait A4 text of `pages` pages, split by page breaks.
QByteArray portraitPages(int pages);
// A landscape first section of one page, then a portrait section of one page.
QByteArray landscapeThenPortrait();
// One page showing a picture that is only linked, at `url`.
QByteArray linkedPicture(const QString& url);
// One page showing `png`, stored in the document.
QByteArray embeddedPicture(const QByteArray& png);
// One page with a field whose instruction is `instruction` (such as INCLUDETEXT "path") and whose
// last result was `cached`.
QByteArray field(const QString& instruction, const QString& cached);
// One line of text whose middle words, `commented`, carry a comment.
QByteArray commentedWords(const QString& before, const QString& commented, const QString& after);
// One page with a commented word and a tracked insertion and deletion; when `viewHidesChanges`,
// the document's own view shows it as it reads with the changes, without their marks.
QByteArray commentAndChanges(bool viewHidesChanges);
// One page of `text` set in `font`, for Latin and East Asian characters alike, in bold when asked.
QByteArray textInFont(const QString& font, const QString& text, bool bold = false);
// One page of `text` in `language` (such as ru-RU), set in `font`, which the document's font table
// describes by its Word family (swiss, roman, modern, auto) and pitch (variable, fixed).
QByteArray textInDescribedFont(const QString& font, const QString& family, const QString& pitch,
                               const QString& language, const QString& text);
// Portrait A4 text of `pages` pages, full of text: slow to lay out.
QByteArray manyFullPages(int pages);
// A document that LibreOffice lays out for minutes: tables nested thousands deep.
QByteArray slowDocument();
// A document that wants a password: an encrypted OpenDocument package.
QByteArray passwordProtected();

// A compound file with a stream of a few bytes under each of `streams`; empty when it cannot be
// made.
QByteArray compoundFile(const QStringList& streams);

bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace fixtures
