// Every kind of document tessaly-convert takes, found by its extension and judged by its
// contents: real files saved by LibreOffice in the test, and files whose name promises one kind
// while their contents are another.
#include "tests/cli/ProgramRun.h"
#include "tests/office/DocxFixtures.h"
#include "tests/office/LibreOfficeSave.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kText = QStringLiteral("Written by hand");

const QByteArray kSpreadsheetContent =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(office:version="1.3"><office:body><office:spreadsheet/></office:body>)"
    R"(</office:document-content>)";
const QByteArray kFlatSpreadsheet =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">)"
    R"(<office:body><office:spreadsheet/></office:body></office:document>)";
const QByteArray kWorkbookContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/)"
    R"(vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";

} // namespace

class DocumentKindsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;
    QMap<QString, QByteArray> contents; // by what they are

    void make(const QString& what, const QByteArray& bytes) {
        QVERIFY2(!bytes.isEmpty(), qPrintable(what + QStringLiteral(" could not be made")));
        contents.insert(what, bytes);
    }

private slots:
    void initTestCase() {
        const QByteArray rtf = fixtures::rtfText(kText);
        make("rtf", rtf);
        for (const auto& [what, target] :
             QList<QPair<QString, QString>>{{"odt", "odt"},
                                            {"fodt", "fodt"},
                                            {"ott", "ott"},
                                            {"doc", "doc:MS Word 97"},
                                            {"dot", "dot:MS Word 97 Vorlage"},
                                            {"docx", "docx:MS Word 2007 XML"},
                                            {"dotx", "dotx:MS Word 2007 XML Template"},
                                            {"docm", "docm:MS Word 2007 XML VBA"}})
            make(what, fixtures::savedByLibreOffice(rtf, "rtf", target));
        // Spreadsheets, the least of each that names itself one.
        make("ods", fixtures::zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                   {"content.xml", kSpreadsheetContent}}));
        make("fods", kFlatSpreadsheet);
        make("xlsx", fixtures::zip({{"[Content_Types].xml", kWorkbookContentTypes},
                                    {"xl/workbook.xml", "<workbook/>"}}));
        make("xls", fixtures::compoundFile({"Workbook"}));
        make("zip of a picture", fixtures::zip({{"photo.png", "\x89PNG\r\n\x1a\n"}}));
        make("plain text", "Just some words, no document.\n");
    }

    // Extension × contents, all in one folder searched with -r: each document converts when its
    // contents are of a kind taken, whatever it is called, and is refused with what it is
    // otherwise, whatever it is called.
    void eachKindByItsContents() {
        struct Case {
            QString name;
            QString contents;
            QString refusal; // empty: converts, into a folder named by the ".doc" rule
            QString folder = {};
        };
        const QString package = "a zip package holding no Word or OpenDocument text document";
        const QString unknown =
            "the contents are of no kind that converts (Word, RTF, OpenDocument text, WPS)";
        const QList<Case> cases{
            {"letter.rtf", "rtf", {}, "letter"},
            {"LETTER2.RTF", "rtf", {}, "LETTER2"},
            {"saved.odt", "odt", {}, "saved"},
            {"Flat.FODT", "fodt", {}, "Flat"},
            {"form.ott", "ott", {}, "form"},
            {"kingsoft.wps", "doc", {}, "kingsoft"},
            {"kingsoft-form.WPT", "dot", {}, "kingsoft-form"},
            {"old-form.dot", "dot", {}, "old-form"},
            {"letterhead.dotx", "dotx", {}, "letterhead"},
            {"macros.docm", "docm", {}, "macros"},
            {"macro-form.DOTM", "dotx", {}, "macro-form"},
            {"modern.docx.wps", "docx", {}, "modern"},
            {"rich.doc", "rtf", {}, "rich"},
            {"open.docx", "odt", {}, "open"},
            {"sheet.odt", "ods", "an OpenDocument file that is not text"},
            {"flat-sheet.fodt", "fods", unknown},
            {"sheet.docx", "xlsx", "an Office Open XML package that is not a Word document"},
            {"sheet.wps", "xls", "a compound file holding no Word document"},
            {"sheet.dot", "xls", "a compound file holding no Word document"},
            {"photos.ott", "zip of a picture", package},
            {"notes.rtf", "plain text", unknown},
        };
        const QString folder = work.filePath("kinds");
        QVERIFY(QDir().mkpath(folder));
        for (const Case& each : cases)
            QVERIFY(fixtures::writeFile(folder + '/' + each.name, contents.value(each.contents)));
        // Not a kind by its name: never looked at.
        QVERIFY(fixtures::writeFile(folder + "/readme.txt", contents.value("rtf")));

        QTemporaryDir out;
        const ProgramRun run =
            runConvert({"-r", "-s", "small", "-o", out.path(), "--report", "-", folder});
        QCOMPARE(run.exitCode, 1);
        QMap<QString, QJsonObject> bySource;
        for (const QJsonObject& line : reportLines(run.standardOutput))
            bySource.insert(QFileInfo(line["source"].toString()).fileName(), line);
        QCOMPARE(bySource.size(), cases.size());
        const QMap<QString, QByteArray> pictures = picturesUnder(out.path());
        for (const Case& each : cases) {
            const QJsonObject line = bySource.value(each.name);
            const QString said =
                each.name + ": " + line["status"].toString() + " " + line["reason"].toString();
            if (each.refusal.isEmpty()) {
                QVERIFY2(line["status"].toString() == "converted", qPrintable(said));
                QVERIFY2(pictures.contains(each.folder + "/1.jpg"), qPrintable(said));
            } else {
                QVERIFY2(line["status"].toString() == "failed", qPrintable(said));
                QCOMPARE(line["reason"].toString(), "not a Word document: " + each.refusal);
            }
        }
    }

    // No macro runs, not even one bound to the document's loading: the same document that
    // LibreOffice, with macros allowed, runs the macro of.
    void noMacroRuns() {
        const QString marker = work.filePath("macro-ran");
        // Writes the file, then ends LibreOffice.
        const QByteArray withMacro = fixtures::documentWithLoadMacro(
            "A document with a macro", "  Dim n As Integer\n"
                                       "  n = FreeFile\n"
                                       "  Open \"" +
                                           marker +
                                           "\" For Output As #n\n"
                                           "  Print #n, \"the macro ran\"\n"
                                           "  Close #n\n"
                                           "  StarDesktop.terminate()");
        // LibreOffice keeps the macro and its binding when it saves OpenDocument.
        const QByteArray packaged = fixtures::savedByLibreOffice(withMacro, "fodt", "odt");
        QVERIFY(!packaged.isEmpty());
        QVERIFY(!QFile::exists(marker));

        QTemporaryDir out;
        const QString flat = work.filePath("macro.fodt");
        const QString odt = work.filePath("macro.odt");
        QVERIFY(fixtures::writeFile(flat, withMacro));
        QVERIFY(fixtures::writeFile(odt, packaged));
        const ProgramRun run = runConvert({"-s", "small", "-o", out.path(), flat, odt});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(picturesUnder(out.path()).contains("macro/1.jpg"));
        QVERIFY(!QFile::exists(marker));

        // The macro is live: LibreOffice opening the document with macros allowed runs it.
        QVERIFY(fixtures::openWithMacrosAllowed(odt));
        QVERIFY(QFile::exists(marker));
    }
};

QTEST_GUILESS_MAIN(DocumentKindsTest)
#include "tst_document_kinds.moc"
