// Where a batch's pictures go: folders of their own, never through a link, no stale pages.
#include "BatchRunner.h"
#include "DocumentFolder.h"
#include "FakeWord.h"
#include "LocalPath.h"
#include "TestFiles.h"
#include "automation/ComApartment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <unistd.h>

namespace {

// Remembers what the batch reported, and shows nothing.
class Outcomes : public IBatchObserver {
public:
    void showMessage(const QString& text, const FailureReason& cause) override {
        messages << text;
        causes << cause;
    }
    void documentDone(int index, const DocumentOutcome& outcome) override {
        done.insert(index, outcome);
    }
    QStringList messages;
    QList<FailureReason> causes;
    QMap<int, DocumentOutcome> done;
};

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of a folder as the bytes the file system holds.
QList<QByteArray> rawEntries(const QString& folder) {
    QList<QByteArray> names;
    if (DIR* listing = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(listing))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

} // namespace

class OutputFolderTest : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeWordState> word;
    std::unique_ptr<QTemporaryDir> root;
    QString out;
    Outcomes outcomes;

    QList<DocumentOutcome> convert(const QStringList& documents, const QString& format = "png",
                                   int drawingThreads = 1) {
        BatchRequest request;
        request.documents = documents;
        request.outputDir = out;
        request.imageFormat = format;
        request.imageSize = 3;
        request.drawingThreads = drawingThreads;
        outcomes = Outcomes();
        const std::atomic<bool> stop{false};
        return runBatch(request, outcomes, stop);
    }

private slots:
    void init() {
        word = std::make_shared<FakeWordState>();
        registerFakeWord(word);
        root = std::make_unique<QTemporaryDir>();
        out = root->filePath("out");
        QVERIFY(QDir().mkdir(out));
    }
    void cleanup() {
        unregisterFakeWord();
        QCOMPARE(automation::CoInitializeCount(), 0);
    }

    void folderNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("doc") << "/d/report.doc"
                             << "report";
        QTest::newRow("first .doc counts") << "/d/a.doc.old.docx"
                                           << "a";
        QTest::newRow("upper case") << "/d/REPORT.DOCX"
                                    << "REPORT";
        QTest::newRow("no .doc: the last extension goes") << "/d/hello.zip"
                                                          << "hello";
        QTest::newRow("another format") << "/d/x.odt"
                                        << "x";
        QTest::newRow("two extensions") << "/d/archive.tar.gz"
                                        << "archive.tar";
        QTest::newRow("no extension at all") << "/d/readme"
                                             << "readme";
        QTest::newRow("only an extension") << "/d/.docx"
                                           << "document";
        QTest::newRow("dots before .doc") << "/d/...docx"
                                          << "document";
        QTest::newRow("one dot before .doc") << "/d/..docx"
                                             << "document";
        QTest::newRow("hidden file without .doc") << "/d/.hidden"
                                                  << "document";
    }
    void folderNames() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(documentFolderName(path), folder);
    }

    void documentsOfOneBatchNeverShareAFolder() {
        QCOMPARE(planDocumentFolders({"/a/report.doc", "/b/report.docx", "/c/report (2).doc",
                                      "/d/Report.doc", "/e/report.DOC"}),
                 (QStringList{"report", "report (2)", "report (2) (2)", "Report", "report (3)"}));
        QCOMPARE(planDocumentFolders({"/a/x.doc", "/a/x.doc", "/b/x.doc"}, {"a", "a", "b"}),
                 (QStringList{"a/x", "a/x (2)", "b/x"}));
    }

    void twoDocumentsWithOneNameKeepTheirOwnPages() {
        word->script.pageCountFor = {{"/docs/report.doc", 6}, {"/docs/report.docx", 1}};
        const auto results = convert({"/docs/report.doc", "/docs/report.docx"});
        QVERIFY(results[0].converted && results[1].converted);
        QCOMPARE(filesUnder(out),
                 (QStringList{"report (2)/1.png", "report/1.png", "report/2.png", "report/3.png",
                              "report/4.png", "report/5.png", "report/6.png"}));
    }

    void aSecondConversionLeavesExactlyItsPages() {
        word->script.pageCountFor = {{"/docs/report.doc", 6}};
        QVERIFY(convert({"/docs/report.doc"})[0].converted);
        QDir folder(out + "/report");
        // What is not an older page of this format stays untouched.
        QVERIFY(writeText(folder.filePath("notes.txt"), "mine"));
        QVERIFY(writeText(folder.filePath("7.jpg"), "another format"));
        QVERIFY(writeText(folder.filePath("07.png"), "not a page name"));
        QVERIFY(folder.mkdir("8.png"));
        word->script.pageCountFor = {{"/docs/report.doc", 1}};
        QVERIFY(convert({"/docs/report.doc"})[0].converted);
        QCOMPARE(filesUnder(out), (QStringList{"report/07.png", "report/1.png", "report/7.jpg",
                                               "report/notes.txt"}));
        QVERIFY(folder.exists("8.png"));
    }

    void aFailedConversionRemovesNoOlderPages() {
        word->script.pageCountFor = {{"/docs/report.doc", 3}};
        QVERIFY(convert({"/docs/report.doc"})[0].converted);
        word->script.pageCountFor = {{"/docs/report.doc", 1}};
        word->script.failOpenFor = "/docs/report.doc";
        QVERIFY(!convert({"/docs/report.doc"})[0].converted);
        QCOMPARE(filesUnder(out).size(), 3);
    }

    void aFailedDocumentLeavesNoEmptyFolderBehind() {
        QVERIFY(QDir(out).mkdir("kept"));
        word->script.failOpenFor = "/docs/kept.docx";
        const auto results = convert({"/docs/kept.docx"});
        QVERIFY(!results[0].converted);
        QVERIFY(QDir(out).exists("kept")); // not made by this batch
        word->script.failOpenFor = "/docs/broken.docx";
        QVERIFY(!convert({"/docs/broken.docx"})[0].converted);
        QVERIFY(!QDir(out).exists("broken"));
    }

    void linksAreNotFollowed_data() {
        QTest::addColumn<QString>("linkAt");
        QTest::newRow("the picture's name") << "hello/1.png";
        QTest::newRow("the document's folder") << "hello";
    }
    void linksAreNotFollowed() {
        QFETCH(QString, linkAt);
        const QString victim = root->filePath("victim");
        QVERIFY(QDir().mkdir(victim));
        QVERIFY(writeText(victim + "/1.png", "precious"));
        if (linkAt.contains('/')) {
            QVERIFY(QDir(out).mkdir("hello"));
            QVERIFY(QFile::link(victim + "/1.png", out + "/" + linkAt));
        } else {
            QVERIFY(QFile::link(victim, out + "/" + linkAt));
        }
        word->script.pageCount = 2;
        const auto results = convert({"/docs/hello.docx"});
        QVERIFY(!results[0].converted);
        QCOMPARE(results[0].reason.kind, FailureKind::LinkNotFollowed);
        QCOMPARE(results[0].reason.subject, out + "/" + linkAt);
        QVERIFY(results[0].reason.english().contains("symbolic link"));
        QCOMPARE(readAll(victim + "/1.png"), QByteArray("precious"));
        QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{"1.png"});
        QVERIFY(QFileInfo(out + "/" + linkAt).isSymLink());
    }

    void theOutputFolderItselfMayBeALink() {
        const QString real = root->filePath("real");
        QVERIFY(QDir().mkdir(real));
        QVERIFY(QDir(out).removeRecursively());
        QVERIFY(QFile::link(real, out));
        QVERIFY(convert({"/docs/hello.docx"})[0].converted);
        QCOMPARE(filesUnder(real), QStringList{"hello/1.png"});
    }

    void folderProblemsAreReasons_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("fileInTheWay");
        QTest::addColumn<FailureKind>("reason");
        QTest::newRow("missing output folder")
            << "missing" << false << FailureKind::OutputFolderMissing;
        QTest::newRow("a file where the folder goes")
            << "out" << true << FailureKind::CannotMakeFolder;
    }
    void folderProblemsAreReasons() {
        QFETCH(QString, output);
        QFETCH(bool, fileInTheWay);
        QFETCH(FailureKind, reason);
        out = root->filePath(output);
        if (fileInTheWay)
            QVERIFY(writeText(out + "/hello", "a file"));
        word->script.pageCount = 2;
        const auto results = convert({"/docs/hello.docx"});
        QVERIFY(!results[0].converted);
        QCOMPARE(results[0].reason.kind, reason);
        // Every page still says that it could not be saved.
        QCOMPARE(outcomes.messages.size(), 2);
    }

    void aNameThatIsNotUtf8KeepsItsBytes() {
        const QByteArray latin("latin\xe9.docx");
        const QString document = decodeLocalPath("/docs/" + latin);
        QCOMPARE(encodeLocalPath(document), "/docs/" + latin);
        QVERIFY(convert({document})[0].converted);
        QCOMPARE(rawEntries(out), QList<QByteArray>{"latin\xe9"});
        QCOMPARE(word->openedPath, document);
        // Qt cannot name the folder to remove it.
        const QByteArray folder = QFile::encodeName(out) + "/latin\xe9";
        ::unlink((folder + "/1.png").constData());
        ::rmdir(folder.constData());
    }

    void pathsRoundTripAndPrintSafely_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("printed");
        QTest::newRow("ascii") << QByteArray("/a/b.doc") << "/a/b.doc";
        QTest::newRow("chinese") << QByteArray("/文档/报告.docx") << "/文档/报告.docx";
        QTest::newRow("latin-1 byte") << QByteArray("/a/caf\xe9.doc") << "/a/caf\\xe9.doc";
        QTest::newRow("cut sequence") << QByteArray("/a/\xe6\x96.doc") << "/a/\\xe6\\x96.doc";
        QTest::newRow("encoded surrogate") << QByteArray("/\xed\xb3\xa9") << "/\\xed\\xb3\\xa9";
        QTest::newRow("escape sequence") << QByteArray("/a/\x1b[2J.doc") << "/a/\\e[2J.doc";
        QTest::newRow("new line and tab") << QByteArray("/a\n\tb") << "/a\\n\\tb";
        QTest::newRow("delete and C1") << QByteArray("/a\x7f\xc2\x9b") << "/a\\x7f\\x9b";
        QTest::newRow("emoji") << QByteArray("/\xf0\x9f\x93\x84.doc") << "/\xf0\x9f\x93\x84.doc";
    }
    void pathsRoundTripAndPrintSafely() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, printed);
        const QString path = decodeLocalPath(bytes);
        QCOMPARE(encodeLocalPath(path), bytes);
        QCOMPARE(printablePath(path), printed);
        if (QString::fromUtf8(bytes).toUtf8() == bytes)
            QCOMPARE(path, QString::fromUtf8(bytes));
    }

    void severalDrawingThreadsWriteTheSamePictures() {
        word->script.pageCount = 5;
        convert({"/docs/a.docx", "/docs/b.docx"}, "png", 0);
        const QStringList serial = filesUnder(out);
        QMap<QString, QByteArray> bytes;
        for (const QString& file : serial)
            bytes.insert(file, readAll(out + "/" + file));
        QVERIFY(QDir(out).removeRecursively() && QDir().mkdir(out));
        convert({"/docs/a.docx", "/docs/b.docx"}, "png", 3);
        QCOMPARE(filesUnder(out), serial);
        for (const QString& file : serial)
            QCOMPARE(readAll(out + "/" + file), bytes.value(file));
        QCOMPARE(outcomes.done.keys(), (QList<int>{0, 1}));
    }
};

QTEST_MAIN(OutputFolderTest)
#include "tst_output_folder.moc"
