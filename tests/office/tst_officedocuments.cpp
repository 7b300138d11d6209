// Which documents tessaly-office converts and which it refuses, and with what reason, through
// the real server over LibreOffice.

#include "common/LocalPath.h"
#include "common/WordErrors.h"
#include "engine/automation/ComApartment.h"
#include "engine/automation/ErrorInfo.h"
#include "engine/automation/ProgIdRegistry.h"
#include "office/client/OfficeServer.h"
#include "tests/office/DocxFixtures.h"
#include "tests/office/LibreOfficeSave.h"
#include "tests/office/OfficeTestKit.h"
#include "tests/office/WordCallSequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocumentRenderOptions>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace automation;

namespace {

QByteArray shipped(const QString& name) {
    QFile file(QStringLiteral(TESSALY_OFFICE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray rtf(const QString& body) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 %1\\par}")
        .arg(body)
        .toLatin1();
}

QByteArray word2003Xml(const QString& text) {
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n<?mso-application progid=\"Word.Document\"?>\n"
               R"(<w:wordDocument xmlns:w="http://schemas.microsoft.com/office/word/2003/wordml">)"
               R"(<w:body><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:body></w:wordDocument>)")
        .arg(text)
        .toUtf8();
}

// Three paragraphs: `before`, Word's own equation (OMML) x = a + b on a line of its own, and
// `after`.
QByteArray equationBetween(const QString& before, const QString& after) {
    const auto text = [](const QString& words) {
        return QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>").arg(words);
    };
    const QString equation = QStringLiteral(
        R"(<w:p><m:oMathPara xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math">)"
        R"(<m:oMath><m:r><m:t>x=a+b</m:t></m:r></m:oMath></m:oMathPara></w:p>)");
    return fixtures::docx(text(before) + equation + text(after) +
                          QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
                                         R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
                                         R"(w:left="1440"/></w:sectPr>)"));
}

// One paragraph per author, each with words that author inserted and words that author deleted,
// tracked.
QByteArray changesBy(const QStringList& authors) {
    QString body;
    int id = 0;
    for (const QString& author : authors) {
        body +=
            QStringLiteral(R"(<w:p><w:r><w:t xml:space="preserve">Reviewed by %1: </w:t></w:r>)"
                           R"(<w:ins w:id="%2" w:author="%1" w:date="2024-05-01T10:00:00Z">)"
                           R"(<w:r><w:t xml:space="preserve">inserted words </w:t></w:r></w:ins>)"
                           R"(<w:del w:id="%3" w:author="%1" w:date="2024-05-01T10:00:00Z">)"
                           R"(<w:r><w:delText>deleted words</w:delText></w:r></w:del></w:p>)")
                .arg(author)
                .arg(id)
                .arg(id + 1);
        id += 2;
    }
    return fixtures::docx(body +
                          QStringLiteral(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
                                         R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
                                         R"(w:left="1440"/></w:sectPr>)"));
}

// One line set in `font`; when `fontFile` is given, the document carries it as that font's own
// (a font key of zeros leaves its bytes as they are).
QByteArray textInFontCarrying(const QString& font, const QString& fontFile) {
    const QString w = QStringLiteral(
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    const QString embed =
        fontFile.isEmpty()
            ? QString()
            : QStringLiteral(R"(<w:embedRegular r:id="rIdFont" )"
                             R"(w:fontKey="{00000000-0000-0000-0000-000000000000}"/>)");
    const QByteArray fontTable =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<w:fonts %1><w:font w:name="%2">%3</w:font></w:fonts>)")
            .arg(w, font, embed)
            .toUtf8();
    QList<fixtures::ZipEntry> parts = {{QStringLiteral("word/fontTable.xml"), fontTable}};
    if (!fontFile.isEmpty()) {
        QFile file(fontFile);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing font %s", qPrintable(fontFile));
        parts.append(
            {QStringLiteral("word/_rels/fontTable.xml.rels"),
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
             R"(<Relationship Id="rIdFont" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/font" Target="fonts/font1.odttf"/>)"
             R"(</Relationships>)"});
        parts.append({QStringLiteral("word/fonts/font1.odttf"), file.readAll()});
    }
    return fixtures::docx(
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="%1" w:hAnsi="%1"/></w:rPr>)"
                       R"(<w:t>Set in a font of its own</w:t></w:r></w:p>)"
                       R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)")
            .arg(font),
        QStringLiteral(
            R"(<Relationship Id="rIdFontTable" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable" Target="fontTable.xml"/>)"),
        parts);
}

// The runs of rows of `page` that hold ink, top to bottom, as [first, last] row pairs.
QList<QPair<int, int>> inkedBands(const QImage& page) {
    QList<QPair<int, int>> bands;
    for (int y = 0; y < page.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = qAlpha(page.pixel(x, y)) > 128;
        if (!inked)
            continue;
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    return bands;
}

} // namespace

class OfficeDocumentsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_privateTemp;
    QTemporaryDir m_documents;
    office_test::TestServers m_servers;

    // One server serves the whole test unless a failure ends it: the tests compare its pid.
    static office::OfficeServerOptions lastingServer() {
        office::OfficeServerOptions options;
        options.documentsPerServer = 1000;
        return options;
    }

    QString write(const QString& name, const QByteArray& bytes) {
        return office_test::writeFixture(m_documents, name, bytes);
    }

    void verifyNextDocumentConverts() { office_test::verifyNextDocumentConverts(m_documents); }

private slots:
    void initTestCase() {
        QVERIFY(m_privateTemp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_privateTemp.path()));
        m_servers.renew(lastingServer());
    }

    void cleanupTestCase() { m_servers.end(); }

    void wordDocumentsConvert_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("docx with a comment")
            << "comment.docx" << shipped("comment.docx") << "Text with a comment";
        QTest::newRow("the same saved as Word 97")
            << "comment.doc" << shipped("comment.doc") << "Text with a comment";
        QTest::newRow("the same saved as OpenDocument, named .docx")
            << "comment-odt.docx" << shipped("comment-odt.docx") << "Text with a comment";
        QTest::newRow("tracked changes, Word 97")
            << "tracked.doc" << shipped("tracked-changes.doc") << "Inserted while tracking";
        QTest::newRow("tracked changes, docx")
            << "tracked.docx" << shipped("tracked-changes.docx") << "Inserted while tracking";
        QTest::newRow("footnotes and fields, Word 97")
            << "footnotes.doc" << shipped("footnotes-fields.doc") << "The footnote's text";
        QTest::newRow("Word 97 template")
            << "template.dot" << shipped("template.dot") << "A template";
        QTest::newRow("Word 2007 template")
            << "template.dotx" << shipped("template.dotx") << "A template";
        QTest::newRow("RTF named .doc")
            << "rich.doc" << rtf("Rich text in disguise") << "Rich text in disguise";
        QTest::newRow("Word 2003 XML named .doc")
            << "wordml.doc" << word2003Xml("Word two thousand three") << "Word two thousand three";
        QTest::newRow("macro-enabled docm")
            << "macros.docm" << fixtures::portraitPages(1) << "Page 1";
    }

    // Each followed by a plain document in the same server: none of them spoils it.
    void wordDocumentsConvert() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const ConvertedDocument converted = convertThroughWord(write(name, bytes));
        QVERIFY2(converted.failure == S_OK, qPrintable(converted.failureText));
        QVERIFY(converted.count >= 1);
        QCOMPARE(converted.pages.size(), converted.count);
        QVERIFY2(office_test::pageText(converted.pages[0]).contains(text),
                 qPrintable(office_test::pageText(converted.pages[0])));
        QVERIFY(converted.closedAndQuit);
        verifyNextDocumentConverts();
    }

    // Comments leave no mark on the page: nothing for a PDF reader to draw over the commented
    // words, which read as they are.
    void commentsLeaveNoMarkOnThePage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("docx, words in the middle of a line")
            << "remark.docx"
            << fixtures::commentedWords("Look closely ", "on it and so this", " stays readable.")
            << "Look closely on it and so this stays readable.";
        QTest::newRow("Word 97") << "comment.doc" << shipped("comment.doc")
                                 << "Text with a comment";
    }
    void commentsLeaveNoMarkOnThePage() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const ConvertedDocument converted = convertThroughWord(write(name, bytes));
        QVERIFY2(converted.failure == S_OK, qPrintable(converted.failureText));
        const QByteArray page = converted.pages.value(0);
        QVERIFY2(office_test::pageText(page).contains(text),
                 qPrintable(office_test::pageText(page)));
        const auto drawn = [&](QPdfDocumentRenderOptions::RenderFlags flags) {
            office_test::LoadedPdf loaded(page);
            QPdfDocumentRenderOptions options;
            options.setRenderFlags(flags);
            return loaded.document.render(0, QSize(600, 848), options);
        };
        const QImage withAnnotations = drawn(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        QVERIFY(!withAnnotations.isNull());
        QVERIFY(withAnnotations == drawn(QPdfDocumentRenderOptions::RenderFlag::None));
    }

    // A tracked change is drawn in the same colour whatever the server converted before: the
    // same document gives the same page from a fresh server and from one that has met other
    // authors, some of them the document's own, in another order first.
    void trackedChangesLookTheSameWhateverCameBefore() {
        const QString changes =
            write(QStringLiteral("three-authors.docx"),
                  changesBy({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}));
        const QString others =
            write(QStringLiteral("other-authors.docx"),
                  changesBy({QStringLiteral("Zed"), QStringLiteral("Cy"), QStringLiteral("Yan"),
                             QStringLiteral("Bob"), QStringLiteral("Xi")}));
        const auto drawn = [](const ConvertedDocument& converted) {
            office_test::LoadedPdf loaded(converted.pages.value(0));
            return loaded.document.render(0, QSize(1200, 1697))
                .convertToFormat(QImage::Format_ARGB32);
        };
        m_servers.restart();
        const ConvertedDocument fresh = convertThroughWord(changes);
        QVERIFY2(fresh.failure == S_OK, qPrintable(fresh.failureText));
        m_servers.restart();
        const ConvertedDocument before = convertThroughWord(others);
        QVERIFY2(before.failure == S_OK, qPrintable(before.failureText));
        const ConvertedDocument afterOthers = convertThroughWord(changes);
        QVERIFY2(afterOthers.failure == S_OK, qPrintable(afterOthers.failureText));

        const QImage first = drawn(fresh);
        QVERIFY(!first.isNull());
        // The changes are marked in colour, not drawn as plain text.
        int coloured = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x) {
                const QColor pixel = QColor::fromRgba(first.pixel(x, y));
                coloured += pixel.alpha() > 128 && pixel.hsvSaturation() > 128;
            }
        QVERIFY(coloured > 100);
        QVERIFY(first == drawn(afterOthers));
    }

    // The fonts a document carries draw that document, and leave with it: a later document that
    // names the same font is drawn as if the first had never been converted.
    void aDocumentsOwnFontsLeaveWithIt() {
        const QString font = QStringLiteral("MS Sans Serif");
        const QString carrying = write(
            QStringLiteral("carries.docx"),
            textInFontCarrying(font, QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf")));
        const QString naming =
            write(QStringLiteral("names.docx"), textInFontCarrying(font, QString()));
        const auto fonts = [](const ConvertedDocument& converted) {
            QStringList names = office_test::pageFonts(converted.pages.value(0));
            names.sort();
            return names;
        };
        const ConvertedDocument alone = convertThroughWord(naming);
        QVERIFY2(alone.failure == S_OK, qPrintable(alone.failureText));
        const ConvertedDocument first = convertThroughWord(carrying);
        QVERIFY2(first.failure == S_OK, qPrintable(first.failureText));
        // The document's own font draws it.
        QVERIFY2(fonts(first) != fonts(alone), qPrintable(fonts(first).join(QStringLiteral(", "))));
        const ConvertedDocument after = convertThroughWord(naming);
        QVERIFY2(after.failure == S_OK, qPrintable(after.failureText));
        QCOMPARE(fonts(after), fonts(alone));
    }

    // An equation is drawn where it stands, on its own line between the text around it: no
    // blank gap.
    void anEquationLeavesInkWhereItStands() {
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("equation.docx"),
                                     equationBetween(QStringLiteral("Before the equation."),
                                                     QStringLiteral("After the equation."))));
        QVERIFY2(converted.failure == S_OK, qPrintable(converted.failureText));
        office_test::LoadedPdf loaded(converted.pages.value(0));
        const QImage page = loaded.document.render(0, QSize(1200, 1697));
        QVERIFY(!page.isNull());
        const QList<QPair<int, int>> bands = inkedBands(page);
        QString shown;
        for (const auto& [first, last] : bands)
            shown += QStringLiteral(" %1-%2").arg(first).arg(last);
        QVERIFY2(bands.size() == 3, qPrintable(shown));
        QVERIFY(office_test::pageText(converted.pages[0]).contains(QStringLiteral("x")));
    }

    // Fields that name the document show its own name and the path the user gave, whatever its
    // letters and wherever the field is: never the server's private copy.
    void fieldsNameTheDocument_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The page's text, with the document's own path, folder, name and name without extension
        // in place of <path>, <folder>, <name> and <base>; <NAME> is the name in capitals,
        // <path-lower> the path in small letters.
        QTest::addColumn<QString>("expected");
        const QString docx = QStringLiteral("季度 Report (final).DOCX");
        QTest::newRow("docx, FILENAME")
            << docx << fixtures::field("FILENAME", "cached.docx") << "Before the field. <name>";
        QTest::newRow("docx, FILENAME \\p")
            << docx << fixtures::field("FILENAME \\p", "cached.docx") << "Before the field. <path>";
        // Word's format switches set the letters, in the body and in a simple field.
        QTest::newRow("docx, FILENAME \\* Upper")
            << docx << fixtures::field("FILENAME \\* Upper", "CACHED.DOCX")
            << "Before the field. <NAME>";
        QTest::newRow("docx, FILENAME \\p \\* lower")
            << docx << fixtures::field("FILENAME \\p \\* lower \\* MERGEFORMAT", "cached.docx")
            << "Before the field. <path-lower>";
        QTest::newRow("docx, simple FILENAME \\* Upper")
            << docx
            << fixtures::docx(QStringLiteral(
                   R"(<w:p><w:fldSimple w:instr=" FILENAME \* Upper "><w:r><w:t>cached</w:t>)"
                   R"(</w:r></w:fldSimple></w:p><w:sectPr/>)"))
            << "<NAME>";
        QTest::newRow("docx, FILENAME \\* Caps")
            << "our (final) report.docx" << fixtures::field("FILENAME \\* Caps", "cached.docx")
            << "Before the field. Our (Final) Report.docx";
        QTest::newRow("docx, FILENAME \\* FirstCap")
            << "our (final) report.docx" << fixtures::field("FILENAME \\* FirstCap", "cached.docx")
            << "Before the field. Our (final) report.docx";
        QTest::newRow("docx, FILENAME \\* MERGEFORMAT")
            << docx << fixtures::field("FILENAME \\* MERGEFORMAT", "cached.docx")
            << "Before the field. <name>";
        // The private copy of a name starting with a dot is named otherwise.
        QTest::newRow("docx, a name the copy does not take")
            << ".draft 2.docx" << fixtures::field("FILENAME \\p", "cached.docx")
            << "Before the field. <path>";
        QTest::newRow("Word 97, in the body and the footer")
            << "季度 Report (final).doc" << shipped("file-name-fields.doc")
            << "Named <name> at <path>. Footer of <path>";
        QTest::newRow("OpenDocument named .docx, every way of naming")
            << "季度 Report (final).docx" << shipped("file-name-fields-odt.docx")
            << "Folder <folder> base <base> full <path> name <name>.";
        // Letters a URL escapes: the server still finds the document LibreOffice loaded.
        QTest::newRow("a name with letters URLs escape")
            << "#3 100% done? a&b;c.docx" << fixtures::field("FILENAME \\p", "cached")
            << "Before the field. <path>";
        // Shown as Qt decodes it: the stray byte as U+FFFD.
        QTest::newRow("a name that is no UTF-8")
            << decodeLocalPath("caf\xe9 notes.docx") << fixtures::field("FILENAME \\p", "cached")
            << "Before the field. <path>";
    }
    void fieldsNameTheDocument() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // Written by its bytes, which a name that is no UTF-8 keeps.
        const QString path = m_documents.filePath(name);
        QFile file;
        QVERIFY(file.open(::open(encodeLocalPath(path).constData(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
                          QIODevice::WriteOnly, QFile::AutoCloseHandle));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const ConvertedDocument converted = convertThroughWord(path);
        QVERIFY2(converted.failure == S_OK, qPrintable(converted.failureText));
        const QString text = office_test::pageText(converted.pages.value(0));
        // A long path wraps, even between two Chinese characters: the letters matter, not where
        // the line breaks. PDFium reads a hyphen where a line breaks as U+FFFE, and a replacement
        // character, drawn from another font, after the rest of its line: only how many of those
        // there are is compared.
        const auto letters = [](QString words) {
            words.replace(QChar(0xFFFE), QLatin1Char('-'));
            words.remove(QChar::ReplacementCharacter);
            return words.remove(QRegularExpression(QStringLiteral("\\s")));
        };
        const QFileInfo shown(QString::fromUtf8(encodeLocalPath(path)));
        expected.replace(QStringLiteral("<path>"), shown.filePath())
            .replace(QStringLiteral("<folder>"), shown.path() + QLatin1Char('/'))
            .replace(QStringLiteral("<path-lower>"), shown.filePath().toLower())
            .replace(QStringLiteral("<NAME>"), shown.fileName().toUpper())
            .replace(QStringLiteral("<name>"), shown.fileName())
            .replace(QStringLiteral("<base>"), shown.completeBaseName());
        QCOMPARE(letters(text), letters(expected));
        QCOMPARE(text.count(QChar::ReplacementCharacter),
                 expected.count(QChar::ReplacementCharacter));
        QVERIFY2(!text.contains(QStringLiteral("tessaly-office-")), qPrintable(text));
    }

    void refusalsCarryTheirReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<HRESULT>("scode");
        QTest::addColumn<bool>("sameServer");
        const QByteArray whole = fixtures::portraitPages(2);
        QTest::newRow("missing") << "" << QByteArray() << word_error::FileMissing << true;
        QTest::newRow("empty") << "empty.docx" << QByteArray() << word_error::FileEmpty << true;
        QTest::newRow("plain text named .doc")
            << "text.doc" << QByteArray("just some text\n") << word_error::NotWordDocument << true;
        QTest::newRow("PDF named .docx")
            << "pdf.docx" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\n")
            << word_error::NotWordDocument << true;
        QTest::newRow("HTML named .doc")
            << "page.doc" << QByteArray("<html><body><p>Saved as a web page</p></body></html>")
            << word_error::NotWordDocument << true;
        QTest::newRow("picture named .docx")
            << "picture.docx" << office_test::redPng() << word_error::NotWordDocument << true;
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((i * 7919 + 13) % 251);
        QTest::newRow("Word 2's magic number before noise")
            << "noise.doc" << QByteArray("\xDB\xA5", 2) + noise << word_error::NotWordDocument
            << true;
        QTest::newRow("encrypted Word 97")
            << "encrypted.doc" << shipped("encrypted.doc") << word_error::PasswordProtected << true;
        QTest::newRow("encrypted docx") << "encrypted.docx" << shipped("encrypted.docx")
                                        << word_error::PasswordProtected << true;
        QTest::newRow("encrypted OpenDocument named .docx")
            << "locked.docx" << fixtures::passwordProtected() << word_error::PasswordProtected
            << true;
        QTest::newRow("truncated docx")
            << "truncated.docx" << whole.left(whole.size() / 2) << word_error::Damaged << false;
    }

    // The server tells why, and a document refused before LibreOffice could be harmed by it
    // leaves the server running for the next.
    void refusalsCarryTheirReason() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(HRESULT, scode);
        QFETCH(bool, sameServer);
        const QString path = name.isEmpty() ? m_documents.filePath(QStringLiteral("absent.docx"))
                                            : write(name, bytes);
        verifyNextDocumentConverts();
        const long before = m_servers.onlyServerPid();
        const ConvertedDocument converted = convertThroughWord(path);
        QVERIFY(!converted.opened);
        QCOMPARE(converted.failure, DISP_E_EXCEPTION);
        QCOMPARE(converted.scode, scode);
        QVERIFY(converted.closedAndQuit);
        verifyNextDocumentConverts();
        if (sameServer)
            QCOMPARE(m_servers.onlyServerPid(), before);
    }

    // A document LibreOffice encrypted opens with its password, given with Documents.Open, and
    // with no other; the server stays usable either way.
    void passwordsOpenWhatTheyProtect_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::newRow("docx") << "locked.docx"
                              << "MS Word 2007 XML";
        QTest::newRow("Word 97") << "locked.doc"
                                 << "MS Word 97";
    }
    void passwordsOpenWhatTheyProtect() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        const QString text = QStringLiteral("Nobody reads this without the password");
        const QString password = QStringLiteral("s3cret \u5bc6\u7801");
        const QByteArray locked = fixtures::savedWithPassword(text, filter, password);
        QVERIFY(!locked.isEmpty());
        const QString path = write(name, locked);

        const ConvertedDocument none = convertThroughWord(path);
        QCOMPARE(none.scode, word_error::PasswordProtected);
        const long before = m_servers.onlyServerPid();
        const ConvertedDocument wrong = convertThroughWord(path, {}, QStringLiteral("guess"));
        QVERIFY(!wrong.opened);
        QCOMPARE(wrong.scode, word_error::PasswordProtected);
        QCOMPARE(m_servers.onlyServerPid(), before);

        const ConvertedDocument right = convertThroughWord(path, {}, password);
        QVERIFY2(right.failure == S_OK, qPrintable(right.failureText));
        QVERIFY2(office_test::pageText(right.pages.value(0)).contains(text),
                 qPrintable(office_test::pageText(right.pages.value(0))));
        QVERIFY(right.closedAndQuit);
        // A password for a document that wants none changes nothing.
        const ConvertedDocument open =
            convertThroughWord(write("open.docx", fixtures::portraitPages(1)), {}, password);
        QVERIFY2(open.failure == S_OK, qPrintable(open.failureText));
        verifyNextDocumentConverts();
    }

    void oversizedDocumentIsRefusedUnread() {
        const QString path = m_documents.filePath(QStringLiteral("huge.docx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixtures::portraitPages(1));
        // Sparse: the size is there, the disk space is not.
        QVERIFY(file.resize(1024ll * 1024 * 1024 + 1));
        file.close();
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.scode, word_error::TooLarge);
        verifyNextDocumentConverts();
    }

    void damagedDocumentSaysWhatLibreOfficeSaid() {
        // A package that names Word's main part and lacks it.
        const QByteArray withoutItsPart = fixtures::zip(
            {{QStringLiteral("[Content_Types].xml"),
              R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Override PartName="/word/document.xml" ContentType="application/)"
              R"(vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"}});
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("nothing.docx"), withoutItsPart));
        QCOMPARE(converted.scode, word_error::Damaged);
        QVERIFY(!converted.failureText.isEmpty());
        verifyNextDocumentConverts();
    }

    void serverNeedsNoDisplay() {
        m_servers.restart();
        qputenv("DISPLAY", ":97");
        qputenv("WAYLAND_DISPLAY", "wayland-97");
        verifyNextDocumentConverts();
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    // An installation without Writer's interface files (the -nogui package) fails at start,
    // and the reason reaches the caller of CreateObject.
    void officeWithoutWriterInterfaceFailsAtStart() {
        QTemporaryDir installation;
        QVERIFY(QDir().mkpath(installation.filePath(QStringLiteral("program"))));
        QVERIFY(QDir().mkpath(
            installation.filePath(QStringLiteral("share/config/soffice.cfg/modules/swriter/ui"))));
        office::OfficeServerOptions options = lastingServer();
        options.officePath = installation.filePath(QStringLiteral("program"));
        m_servers.renew(options);
        CoInitialize();
        DispatchPtr app;
        QCOMPARE(CreateObject(QStringLiteral("Word.Application"), app), CO_E_SERVER_EXEC_FAILURE);
        const ExcepInfo why = GetErrorInfo();
        CoUninitialize();
        QCOMPARE(why.scode, CO_E_SERVER_EXEC_FAILURE);
        QVERIFY2(why.description.contains(QStringLiteral("interface files")),
                 qPrintable(why.description));
        QVERIFY(why.description.contains(QStringLiteral("libreoffice-writer")));
        // The server's value, made there, crossed the channel as it was.
        QCOMPARE(why.failure.cause, FailureCause::WriterInterfaceMissing);
        QCOMPARE(why.failure.causePath, QDir::cleanPath(installation.filePath(QStringLiteral(
                                            "share/config/soffice.cfg/modules/swriter/ui"))));
        QCOMPARE(why.failure.chinese(),
                 QStringLiteral("无法启动Word服务器：缺少LibreOffice Writer的界面"
                                "文件，请安装完整的LibreOffice Writer"));
        m_servers.renew(lastingServer());
        verifyNextDocumentConverts();
    }

    // The server links LibreOffice's libraries: without LibreOffice it would not even load.
    void missingLibreOfficeSaysSo() {
        office::OfficeServerOptions options = lastingServer();
        options.officePath = m_documents.filePath(QStringLiteral("no-libreoffice/program"));
        m_servers.renew(options);
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("any.docx"), fixtures::portraitPages(1)));
        QCOMPARE(converted.failure, CO_E_SERVER_EXEC_FAILURE);
        QVERIFY2(converted.failureText.contains(QStringLiteral("LibreOffice is not installed")),
                 qPrintable(converted.failureText));
        QVERIFY(converted.failureText.contains(QStringLiteral("libreoffice-writer")));
        m_servers.renew(lastingServer());
    }

    // A server that cannot start says why with the system's error, in the window's words too:
    // the value made where the start failed reaches the caller of CreateObject whole.
    void aServerThatCannotStartSaysWhyWithTheSystemsError_data() {
        QTest::addColumn<QString>("why");
        QTest::addColumn<FailureCause>("cause");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("a program that is no program")
            << "not a program" << FailureCause::ServerNotRun << ENOEXEC
            << "the office server cannot be started: tessaly-office could not be started: Exec "
               "format error"
            << "无法启动Word服务器：Word服务器程序 tessaly-office 无法运行：可执行文件格式错误";
        QTest::newRow("a temporary folder that is a file")
            << "temporary folder" << FailureCause::NoServerFolder << ENOTDIR
            << "the office server cannot be started: no private folder for the office server: "
               "Not a directory"
            << "无法启动Word服务器：无法为Word服务器创建私有文件夹：不是目录";
    }
    void aServerThatCannotStartSaysWhyWithTheSystemsError() {
        QFETCH(QString, why);
        QFETCH(FailureCause, cause);
        QFETCH(int, error);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        office::OfficeServerOptions options = lastingServer();
        const QString notAProgram = write(QStringLiteral("not-a-program"), "neither ELF nor #!");
        QVERIFY(QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray temporary = qgetenv("TMPDIR");
        if (why == QStringLiteral("not a program"))
            options.serverPath = notAProgram;
        else
            qputenv("TMPDIR", QFile::encodeName(notAProgram));
        m_servers.renew(options);
        CoInitialize();
        DispatchPtr app;
        const HRESULT created = CreateObject(QStringLiteral("Word.Application"), app);
        const ExcepInfo info = GetErrorInfo();
        CoUninitialize();
        if (temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
        QCOMPARE(created, CO_E_SERVER_EXEC_FAILURE);
        QCOMPARE(info.failure.kind, FailureKind::CannotStartServer);
        QCOMPARE(info.failure.cause, cause);
        QCOMPARE(info.failure.systemError, error);
        QCOMPARE(info.failure.english(), english);
        QCOMPARE(info.failure.chinese(), chinese);
        m_servers.renew(lastingServer());
    }

    void missingServerSaysSo() {
        office::OfficeServerOptions options = lastingServer();
        options.serverPath = m_documents.filePath(QStringLiteral("no-such-server"));
        m_servers.renew(options);
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("any.docx"), fixtures::portraitPages(1)));
        QCOMPARE(converted.failure, CO_E_SERVER_EXEC_FAILURE);
        QCOMPARE(converted.scode, CO_E_SERVER_EXEC_FAILURE);
        QVERIFY(converted.failureText.contains(QStringLiteral("not found")));
        m_servers.renew(lastingServer());
    }
};

QTEST_MAIN(OfficeDocumentsTest)
#include "tst_officedocuments.moc"
