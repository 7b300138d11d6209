// The header check: which files the office server takes for Word documents, judged by their
// structure rather than by a mention of Word somewhere in their first bytes.
#include "office/server/WordSignature.h"

#include "tests/office/DocxFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace office::server;

namespace {

// Some rows bind this address as the root's namespace and others only mention it in a comment or
// in text, so the same bytes must count in the first place and not in the second.
const QByteArray kWordMl = "http://schemas.microsoft.com/office/word/2003/wordml";

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name and _data. The first
// check sees only a head and a size; the second opens the file by its path, because a compound
// file's stream names need not lie in its first bytes.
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
        // EF BB BF is the byte order mark of UTF-8. Blanks and a comment follow it, so the root is
        // neither at the first byte nor the first markup. The head also stops after the opening
        // tag, as one cut from a longer file would.
        QTest::newRow("after a byte order mark and a comment")
            << "\xEF\xBB\xBF  <!-- saved --><w:wordDocument xmlns:w=\"" + kWordMl + "\">" << true;
        QTest::newRow("Word 2007 document part")
            << QByteArray("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                          "wordprocessingml/2006/main\"><w:body/></w:document>")
            << true;
        // The root pkg:package is the same for every flat Office file, so here the answer has to
        // come from the part inside it. The spreadsheet in the next row has the same root and must
        // be refused.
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
        // Both the address and the root's name are in these bytes, but inside a comment. A plain
        // search of the head would accept the file; the root is html.
        QTest::newRow("HTML naming Word in a comment")
            << "<!DOCTYPE html><!-- " + kWordMl + " wordDocument --><html><body>hi</body></html>"
            << false;
        QTest::newRow("flat ODT naming Word in a comment")
            << "<?xml version=\"1.0\"?><!-- " + kWordMl +
                   " wordDocument --><office:document xmlns:office=\"urn:oasis:names:tc:"
                   "opendocument:xmlns:office:1.0\"/>"
            << false;
        // This ends inside the open quotes of office:mimetype. Each row below adds the value, the
        // closing quote and the rest of the element, so the rows differ in little but the type.
        const QByteArray flat = "<office:document xmlns:office=\"urn:oasis:names:tc:"
                                "opendocument:xmlns:office:1.0\" office:mimetype=\"";
        QTest::newRow("flat OpenDocument text")
            << flat + "application/vnd.oasis.opendocument.text\"><office:body/></office:document>"
            << true;
        QTest::newRow("flat OpenDocument text template")
            << flat + "application/vnd.oasis.opendocument.text-template\"/>" << true;
        // Same root and same namespace as the two rows above: only the value of the mimetype tells
        // a spreadsheet from a text.
        QTest::newRow("flat OpenDocument spreadsheet")
            << flat + "application/vnd.oasis.opendocument.spreadsheet\"/>" << false;
        // The prefix is still office, but it is bound to urn:example. A prefix is a local choice
        // of the file, so the namespace behind it has to decide.
        QTest::newRow("OpenDocument's mimetype attribute in another namespace")
            << QByteArray("<office:document xmlns:office=\"urn:example\" office:mimetype=\""
                          "application/vnd.oasis.opendocument.text\"/>")
            << false;
        QTest::newRow("Word's root name in another namespace")
            << QByteArray("<x:wordDocument xmlns:x=\"urn:example\"/>") << false;
        // With no xmlns the root is in no namespace at all, and the address is merely its text.
        QTest::newRow("Word's root without a namespace")
            << QByteArray("<wordDocument>" + kWordMl + "</wordDocument>") << false;
    }
    void xmlIsJudgedByItsRoot() {
        QFETCH(QByteArray, head);
        QFETCH(bool, word);
        // The head's own size goes in as the file's size, which describes a file that ends where
        // its head does.
        QCOMPARE(looksLikeWordDocument(head, head.size()), word);
    }

    void compoundFilesNeedWordsStreams_data() {
        QTest::addColumn<QStringList>("streams");
        QTest::addColumn<bool>("word");
        QTest::newRow("Word 97-2003") << QStringList{"WordDocument", "1Table"} << true;
        QTest::newRow("encrypted Word 2007")
            << QStringList{"EncryptionInfo", "EncryptedPackage"} << true;
        QTest::newRow("a spreadsheet") << QStringList{"Workbook"} << false;
        // Encryption hides what is inside, so the two stream names stand in for Word's own. One of
        // them alone is not enough.
        QTest::newRow("half an encrypted package") << QStringList{"EncryptionInfo"} << false;
        QTest::newRow("nothing in it") << QStringList{} << false;
        // The format compares names without regard to case.
        QTest::newRow("lower case") << QStringList{"worddocument", "1table"} << true;
        QTest::newRow("upper case") << QStringList{"WORDDOCUMENT", "1TABLE"} << true;
        QTest::newRow("mixed case") << QStringList{"wORDdOCUMENT"} << true;
        QTest::newRow("encrypted, other case")
            << QStringList{"encryptioninfo", "ENCRYPTEDPACKAGE"} << true;
        // WordDocument has 12 characters; this name has 13 and the next one 11. A comparison that
        // stops at the shorter name's end would accept one of them.
        QTest::newRow("a longer name") << QStringList{"WordDocuments"} << false;
        QTest::newRow("a shorter name") << QStringList{"WordDocumen"} << false;
    }
    void compoundFilesNeedWordsStreams() {
        QFETCH(QStringList, streams);
        QFETCH(bool, word);
        // Declared before the file, so the file is closed before the folder is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath("file.doc");
        QVERIFY(fixtures::writeFile(path, fixtures::compoundFile(streams)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // This must hold in every row, the spreadsheet's and the empty one's too: the head shows
        // only that the file is a compound file. The streams decide in the next check.
        QVERIFY(looksLikeWordDocument(file.read(wordSignatureBytes), file.size()));
        QCOMPARE(compoundFileHoldsWordDocument(path), word);
    }

    void notACompoundFileAtAll() {
        QTemporaryDir dir;
        QFile file(dir.filePath("cut.doc"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length 8 is given so that the bytes are taken by count and not as text up to a zero.
        // With the 100 zeros the file has 108 bytes, fewer than the 512 of a compound file's
        // header, so it starts rightly but has no directory to read.
        file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0'));
        // Closing writes out what is still buffered; the check opens the file anew by its name and
        // would otherwise find less.
        file.close();
        QVERIFY(!compoundFileHoldsWordDocument(file.fileName()));
    }
};

QTEST_GUILESS_MAIN(WordSignatureTest)
#include "tst_wordsignature.moc"
