// The header check: which files the office server takes for Word documents, judged by their
// structure rather than by a mention of Word somewhere in their first bytes.
#include "WordSignature.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

using namespace office::server;

namespace {

// A compound file at `path` with a stream of a few bytes under each of `streams`.
bool writeCompoundFile(const QString& path, const QStringList& streams) {
    GsfOutput* output = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (output == nullptr)
        return false;
    GsfOutfile* storage = gsf_outfile_msole_new(output);
    g_object_unref(output);
    for (const QString& name : streams) {
        GsfOutput* stream = gsf_outfile_new_child(storage, name.toUtf8().constData(), FALSE);
        static const guint8 bytes[16] = {0xEC, 0xA5};
        gsf_output_write(stream, sizeof bytes, bytes);
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    const bool closed = gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    return closed;
}

const QByteArray kWordMl = "http://schemas.microsoft.com/office/word/2003/wordml";

} // namespace

class WordSignatureTest : public QObject {
    Q_OBJECT
private slots:
    void xmlIsJudgedByItsRoot_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("word");
        QTest::newRow("Word 2003 XML")
            << "<?xml version=\"1.0\"?><?mso-application progid=\"Word.Document\"?>"
               "<w:wordDocument xmlns:w=\"" +
                   kWordMl + "\"><w:body/></w:wordDocument>"
            << true;
        QTest::newRow("after a byte order mark and a comment")
            << "\xEF\xBB\xBF  <!-- saved --><w:wordDocument xmlns:w=\"" + kWordMl + "\">" << true;
        QTest::newRow("Word 2007 document part")
            << QByteArray("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                          "wordprocessingml/2006/main\"><w:body/></w:document>")
            << true;
        QTest::newRow("flat Word 2007 package")
            << QByteArray("<?xml version=\"1.0\"?><pkg:package xmlns:pkg=\"http://"
                          "schemas.microsoft.com/office/2006/xmlPackage\"><pkg:part "
                          "pkg:name=\"/word/document.xml\" pkg:contentType=\"application/"
                          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+"
                          "xml\"><pkg:xmlData/></pkg:part></pkg:package>")
            << true;
        QTest::newRow("flat package of a spreadsheet")
            << QByteArray("<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/"
                          "xmlPackage\"><pkg:part pkg:name=\"/xl/workbook.xml\" "
                          "pkg:contentType=\"application/vnd.openxmlformats-officedocument."
                          "spreadsheetml.sheet.main+xml\"/></pkg:package>")
            << false;
        QTest::newRow("HTML naming Word in a comment")
            << "<!DOCTYPE html><!-- " + kWordMl + " wordDocument --><html><body>hi</body></html>"
            << false;
        QTest::newRow("flat ODT naming Word in a comment")
            << "<?xml version=\"1.0\"?><!-- " + kWordMl +
                   " wordDocument --><office:document xmlns:office=\"urn:oasis:names:tc:"
                   "opendocument:xmlns:office:1.0\"/>"
            << false;
        QTest::newRow("Word's root name in another namespace")
            << QByteArray("<x:wordDocument xmlns:x=\"urn:example\"/>") << false;
        QTest::newRow("Word's root without a namespace")
            << QByteArray("<wordDocument>" + kWordMl + "</wordDocument>") << false;
    }
    void xmlIsJudgedByItsRoot() {
        QFETCH(QByteArray, head);
        QFETCH(bool, word);
        QCOMPARE(looksLikeWordDocument(head, head.size()), word);
    }

    void compoundFilesNeedWordsStreams_data() {
        QTest::addColumn<QStringList>("streams");
        QTest::addColumn<bool>("word");
        QTest::newRow("Word 97-2003") << QStringList{"WordDocument", "1Table"} << true;
        QTest::newRow("encrypted Word 2007")
            << QStringList{"EncryptionInfo", "EncryptedPackage"} << true;
        QTest::newRow("a spreadsheet") << QStringList{"Workbook"} << false;
        QTest::newRow("half an encrypted package") << QStringList{"EncryptionInfo"} << false;
        QTest::newRow("nothing in it") << QStringList{} << false;
        // The format compares names without regard to case.
        QTest::newRow("lower case") << QStringList{"worddocument", "1table"} << true;
        QTest::newRow("upper case") << QStringList{"WORDDOCUMENT", "1TABLE"} << true;
        QTest::newRow("mixed case") << QStringList{"wORDdOCUMENT"} << true;
        QTest::newRow("encrypted, other case")
            << QStringList{"encryptioninfo", "ENCRYPTEDPACKAGE"} << true;
        QTest::newRow("a longer name") << QStringList{"WordDocuments"} << false;
        QTest::newRow("a shorter name") << QStringList{"WordDocumen"} << false;
    }
    void compoundFilesNeedWordsStreams() {
        QFETCH(QStringList, streams);
        QFETCH(bool, word);
        QTemporaryDir dir;
        const QString path = dir.filePath("file.doc");
        QVERIFY(writeCompoundFile(path, streams));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(looksLikeWordDocument(file.read(wordSignatureBytes), file.size()));
        QCOMPARE(compoundFileHoldsWordDocument(path), word);
    }

    void notACompoundFileAtAll() {
        QTemporaryDir dir;
        QFile file(dir.filePath("cut.doc"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0'));
        file.close();
        QVERIFY(!compoundFileHoldsWordDocument(file.fileName()));
    }
};

QTEST_GUILESS_MAIN(WordSignatureTest)
#include "tst_wordsignature.moc"
