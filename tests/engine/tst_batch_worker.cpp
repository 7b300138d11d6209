/*
 * Runs batches against a fake Word and checks the notices the worker posts, the pictures it leaves
 * on disk and how it ends. init makes a fresh fake and output folder and sets the global settings,
 * a test changes what it needs, and runBatch then calls the worker function directly on the test's
 * own thread. Notices are posted events, so they reach the recorder only when runBatch delivers
 * them. After each test cleanup checks the exit code, the order of the ending and that no
 * initialization is left open.
 */
#include "engine/automation/ComApartment.h"
#include "engine/batch/ConversionRequest.h"
#include "engine/batch/ConvertProgress.h"
#include "engine/batch/ConvertThread.h"
#include "engine/batch/EngineMessages.h"
#include "engine/output/DocumentFolder.h"
#include "tests/engine/FakeWord.h"
#include "tests/engine/RecordingNotifier.h"
#include "tests/engine/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Receives the worker's notices as the main window would.
class NoticeRecorder : public QObject {
public:
    // Row and outcome as posted: {1, 1} says that row 1 failed, {2, 0} that row 2 succeeded, and
    // {-1, 0} ends the batch.
    QList<QPair<qint64, qint64>> notices;
    QList<int> pageCounts;                  // of each row notice
    QStringList folders;                    // of each row notice
    QList<QPair<int, int>> picturesWritten; // row and page of each picture notice

protected:
    bool event(QEvent* event) override {
        if (event->type() == WM_PAGE_WRITTEN) {
            const auto* written = static_cast<PageWrittenEvent*>(event);
            picturesWritten.append({written->row(), written->page()});
            return true;
        }
        if (event->type() != WM_CONVERT_PROGRESS)
            return QObject::event(event);
        const auto* progress = static_cast<ConvertProgressEvent*>(event);
        notices.append({progress->wParam(), progress->lParam()});
        if (progress->wParam() != kBatchEnded) {
            pageCounts.append(progress->pages());
            folders.append(progress->folder());
        }
        return true;
    }
};

using Notices = QList<QPair<qint64, qint64>>;

// Throws something that is no std::exception, as a broken notifier might.
class ThrowingNotifier : public IConversionNotifier {
public:
    void showMessage(const QString&, const FailureReason&) override { throw 42; }
};

} // namespace

class BatchWorkerTest : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FakeWordState> word;
    RecordingNotifier notifier;
    NoticeRecorder window;
    std::unique_ptr<QTemporaryDir> root;
    QString out;
    int batchEndedCalls = 0;
    bool endNoticeBeforeBatchEnded = false;
    std::uint32_t exitCode = 1;

    // The worker function is called, not started as a thread, so the context can live on the stack
    // until it returns. The global output settings must be in place before the call.
    Notices runBatch(const QStringList& documents, IConversionNotifier* withNotifier = nullptr,
                     const std::atomic<bool>* stop = nullptr) {
        g_jobFiles = documents;
        ConvertThreadContext context;
        context.mainWindow = &window;
        context.notifier = withNotifier ? withNotifier : &notifier;
        context.stopRequested = stop;
        context.batchEnded = [this] {
            ++batchEndedCalls;
            // What the batch kept is released before the end notice goes out.
            QCoreApplication::sendPostedEvents(&window);
            endNoticeBeforeBatchEnded = window.notices.contains({-1, 0});
        };
        window.notices.clear();
        window.pageCounts.clear();
        window.folders.clear();
        window.picturesWritten.clear();
        endNoticeBeforeBatchEnded = false;
        exitCode = ConvertThreadProc(&context);
        // Delivers what was posted after batchEnded ran, the end notice among it; without this the
        // returned list would lack {-1, 0}.
        QCoreApplication::sendPostedEvents(&window);
        return window.notices;
    }

private slots:
    void init() {
        word = std::make_shared<FakeWordState>();
        word->script.pageCount = 2;
        registerFakeWord(word);
        notifier.messages.clear();
        root = std::make_unique<QTemporaryDir>();
        // The output folder lies one level below the temporary folder, so that a test can list
        // root and see files that landed outside out.
        out = root->filePath("out");
        QVERIFY(QDir().mkdir(out));
        g_outputDir = out;
        g_imageFormat = "png";
        g_imageSize = 3;
        batchEndedCalls = 0;
        // Tests that run no batch, such as baseNames, still pass through cleanup, which wants zero
        // here; a batch overwrites it with the worker's return value.
        exitCode = 0;
    }
    void cleanup() {
        QCOMPARE(exitCode, 0u);
        QVERIFY(!endNoticeBeforeBatchEnded);
        unregisterFakeWord();
        QCOMPARE(automation::CoInitializeCount(), 0);
    }

    void baseNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("doc") << "/docs/report.doc"
                             << "report";
        QTest::newRow("docx") << "/docs/report.docx"
                              << "report";
        // The name is cut at the first .doc, not the last: a.doc.old.docx gives a, not a.doc.old.
        QTest::newRow("first .doc counts") << "/docs/a.doc.old.docx"
                                           << "a";
        // Only the file name is searched; a search of the whole path would stop at the .doc in
        // Old.docs.
        QTest::newRow(".doc in a folder") << "/Old.docs/report.docx"
                                          << "report";
        QTest::newRow("no folder") << "report.docx"
                                   << "report";
        QTest::newRow("upper case") << "/docs/REPORT.DOCX"
                                    << "REPORT";
        QTest::newRow("mixed case") << "/docs/Report.Doc"
                                    << "Report";
        QTest::newRow("no extension") << "/docs/readme"
                                      << "";
        // Cutting at .doc leaves two dots, which as a folder name would mean the parent of the
        // output folder, so the result is empty. The next row leaves one dot, the output folder
        // itself.
        QTest::newRow("dots only") << "/docs/...docx"
                                   << "";
        QTest::newRow("one dot") << "/docs/..docx"
                                 << "";
        QTest::newRow("chinese") << "/文档/年度报告.docx"
                                 << "年度报告";
    }
    void baseNames() {
        QFETCH(QString, path);
        QFETCH(QString, baseName);
        QCOMPARE(documentBaseName(path), baseName);
    }

    void noticesComeInOrderWithTheirOutcomes() {
        word->script.failOpenFor = "/docs/b.docx";
        const Notices notices = runBatch({"/docs/a.docx", "/docs/b.docx", "/docs/c.doc"});
        QCOMPARE(notices, (Notices{{0, 0}, {1, 1}, {2, 0}, {-1, 0}}));
        QCOMPARE(filesUnder(out), (QStringList{"a/1.png", "a/2.png", "c/1.png", "c/2.png"}));
        QCOMPARE(batchEndedCalls, 1);
        QCOMPARE(word->applicationsCreated, 3);
    }

    // The window counts pages as they are written, and shows how many a finished document had
    // and where they went.
    void noticesTellThePagesWrittenAndEachDocumentsPageCount() {
        word->script.failOpenFor = "/docs/b.docx";
        word->script.pageCount = 3;
        QCOMPARE(runBatch({"/docs/a.docx", "/docs/b.docx", "/docs/c.doc"}),
                 (Notices{{0, 0}, {1, 1}, {2, 0}, {-1, 0}}));
        // A document that failed to open reports 0 pages, yet its notice still names a folder.
        QCOMPARE(window.pageCounts, (QList<int>{3, 0, 3}));
        QCOMPARE(window.folders, (QStringList{out + "/a", out + "/b", out + "/c"}));
        auto written = window.picturesWritten;
        std::sort(written.begin(), written.end());
        QCOMPARE(written, (QList<QPair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {2, 1}, {2, 2}, {2, 3}}));
    }

    void anEmptyBatchPostsOnlyTheEndNotice() {
        QCOMPARE(runBatch({}), (Notices{{-1, 0}}));
        QVERIFY(QDir(out).isEmpty());
        QVERIFY(word->calls.empty());
        QCOMPARE(batchEndedCalls, 1);
    }

    void documentsSharingABaseNameGetFoldersOfTheirOwn() {
        word->script.pageCount = 1;
        // The second x finds its name taken and becomes x (2), so the document really called x (2)
        // has to become x (2) (2). X differs from x in case alone and keeps its name, which needs
        // a file system that tells the two apart.
        QCOMPARE(runBatch({"/one/x.docx", "/two/x.doc", "/three/x (2).doc", "/four/X.doc"}),
                 (Notices{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}}));
        QCOMPARE(filesUnder(out),
                 (QStringList{"X/1.png", "x (2) (2)/1.png", "x (2)/1.png", "x/1.png"}));
    }

    void upperCaseExtensionsGetFoldersOfTheirOwn() {
        QCOMPARE(runBatch({"/docs/REPORT.DOCX", "/docs/Notes.DOC"}),
                 (Notices{{0, 0}, {1, 0}, {-1, 0}}));
        QCOMPARE(filesUnder(out),
                 (QStringList{"Notes/1.png", "Notes/2.png", "REPORT/1.png", "REPORT/2.png"}));
    }

    void aDotsOnlyNameStaysInsideTheOutputFolder() {
        word->script.pageCount = 1;
        // Both names reduce to nothing and fall back to document, the second with a number.
        // Listing root rather than out would show pictures written through a .. folder.
        QCOMPARE(runBatch({"/docs/...docx", "/docs/..docx"}), (Notices{{0, 0}, {1, 0}, {-1, 0}}));
        QCOMPARE(filesUnder(root->path()),
                 (QStringList{"out/document (2)/1.png", "out/document/1.png"}));
    }

    void aMissingOutputFolderFailsEveryPageAndTheBatchEnds() {
        // Two levels are missing and the worker makes neither. Two documents of two pages each
        // give the four messages below, one for each picture that could not be saved.
        g_outputDir = root->filePath("missing/deeper");
        QCOMPARE(runBatch({"/docs/a.docx", "/docs/b.docx"}), (Notices{{0, 1}, {1, 1}, {-1, 0}}));
        QCOMPARE(notifier.messages, QStringList(4, engine_messages::cannotSavePicture()));
        QVERIFY(filesUnder(root->path()).isEmpty());
    }

    void anExceptionOutOfADocumentFailsThatDocumentOnly() {
        g_imageFormat = "xyz"; // every save fails and the notifier throws
        // It throws an int, so a handler for std::exception alone would let it out of the worker.
        // The second application created shows that the batch went on to b.docx.
        ThrowingNotifier throwing;
        QCOMPARE(runBatch({"/docs/a.docx", "/docs/b.docx"}, &throwing),
                 (Notices{{0, 1}, {1, 1}, {-1, 0}}));
        QCOMPARE(word->applicationsCreated, 2);
    }

    void aStopRequestEndsTheBatchAfterThePictureBeingWritten() {
        std::atomic<bool> stop{false};
        // The hook refers to the local stop, while word keeps the hook after the test body ends,
        // so the fake must not be asked for page bits once runBatch has returned.
        word->script.pageBits = [&](int page) {
            if (page == 1)
                stop = true;
            return automation::Variant();
        };
        const Notices notices = runBatch({"/docs/a.docx", "/docs/b.docx"}, nullptr, &stop);
        // The interrupted document counts as failed, and b.docx, which was not begun, gets no
        // notice at all.
        QCOMPARE(notices, (Notices{{0, 1}, {-1, 0}}));
        // The page asked for when the stop came was not yet being drawn: it is left out, and
        // with it the folder the batch made for the document.
        QVERIFY(filesUnder(out).isEmpty());
        QCOMPARE(word->callNames().last(), QStringLiteral("Application.1105"));
    }
};

QTEST_MAIN(BatchWorkerTest)
#include "tst_batch_worker.moc"
