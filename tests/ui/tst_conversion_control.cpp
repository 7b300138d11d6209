// Running a batch from the window, with a scripted Word standing in for the office server.
#include "engine/batch/ConversionRequest.h"
#include "engine/batch/ConvertProgress.h"
#include "tests/engine/FakeWord.h"
#include "tests/engine/TestPdf.h"
#include "tests/ui/PromptScript.h"
#include "tests/ui/UrlRecorder.h"
#include "tests/ui/WindowTestKit.h"
#include "ui/BatchProgress.h"
#include "ui/BatchSummaryDialog.h"
#include "ui/BusyIndicator.h"
#include "ui/CTessalyDlg.h"
#include "ui/ControlIds.h"
#include "ui/OutputFolderCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace window_test;

namespace {

// A row notice sent by hand knows no page count; the scripted Word gives one page unless told.
const QString kConverted = QStringLiteral("完成");
const QString kConvertedOnePage = convertedState(1);
const QString kFailed = QStringLiteral("失败");
const QString kPending = QStringLiteral("待处理");
// The whole question when no batch is running; during a batch askExitWithWaiting() gives the text
// with its second line.
const QString kAskExit = QStringLiteral("您确定要退出吗 ?");
QString askExitWithWaiting(int waiting) {
    return kAskExit + QStringLiteral("\n还有 %1 个文件等待转换，退出将停止转换。").arg(waiting);
}
// Only catches a hang: on a loaded machine a batch of a few pages can take a minute.
constexpr int kBatchTimeoutMs = 120000;

// A batch disables these together, and they come back once its end has been handled. The Stop
// button is left out because it is shown in Start's place during a batch and hidden otherwise.
const QList<int> kBatchControls{IDC_ADD_FILE,      IDC_REMOVE_FILE,  IDC_CLEAR_LIST,
                                IDC_START_CONVERT, IDC_CHOOSE_DIR,   IDC_OPEN_DIR,
                                IDC_IMAGE_FORMAT,  IDC_SIZE_LARGE,   IDC_SIZE_MEDIUM,
                                IDC_SIZE_SMALL,    IDC_LONG_PICTURE, IDC_SHOW_CHANGES};
// These stay usable during a batch as well: IDCANCEL in particular, since it is one of the ways to
// leave while documents are still waiting.
const QList<int> kAlwaysEnabled{IDC_FILE_LIST, IDC_ABOUT, IDCANCEL};

// The ids of the controls whose enabled state is `enabled`, of those given.
QList<int> controlsEnabled(const CTessalyDlg& dialog, const QList<int>& ids, bool enabled) {
    // An empty result for `enabled` = false means that all the given controls are enabled, and the
    // other way round; the tests compare with an empty list for both questions.
    QList<int> matching;
    for (int id : ids)
        if (dialog.control(id)->isEnabled() == enabled)
            matching << id;
    return matching;
}

// A scripted Word and a place for the pictures, for one test.
struct Stage {
    // Shared with the registered fake, so a test can still change the script after the stage is
    // built and read the counters once the batch is over.
    std::shared_ptr<FakeWordState> word = std::make_shared<FakeWordState>();
    QTemporaryDir root;
    // Built from `root`, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    QString out = root.filePath(QStringLiteral("out"));

    explicit Stage(int pages = 1) {
        word->script.pageCount = pages;
        registerFakeWord(word);
        // The window checks the output folder before a batch and starts nothing when it is
        // missing, so the folder has to exist by then.
        QDir().mkpath(out);
    }
    // rowsReadTheOutcomeOfTheirDocument() already unregisters the fake in one of its rows, so this
    // has to stand being called a second time.
    ~Stage() { unregisterFakeWord(); }
    // Forms a path and creates no file.
    QString document(const QString& name) const { return root.filePath(name); }
};

// The colours of the three squares as the window shows them now.
QList<QColor> squareColours(CTessalyDlg& dialog) {
    // grab() renders the widget into a picture, so the colours can be read even in tests that
    // never show the window.
    const QImage shot = dialog.grab().toImage();
    const QPoint origin = busy_indicator::origin(dialog.size());
    QList<QColor> colours;
    for (int index = 0; index < busy_indicator::kSteps; ++index)
        colours << shot.pixelColor(busy_indicator::square(origin, index).center());
    return colours;
}

// The expected result of squareColours(): blackAt(1) is magenta, black, magenta. The index must be
// below kSteps.
QList<QColor> blackAt(int index) {
    QList<QColor> colours(busy_indicator::kSteps, QColor(255, 0, 255));
    colours[index] = QColor(0, 0, 0);
    return colours;
}

// Pixels of the indicator's area (as far as it lies in the window) that are not `colour`.
int pixelsOtherThan(CTessalyDlg& dialog, const QColor& colour) {
    // The area is cut to the picture because pixelColor() has no valid answer outside it. Each
    // differing pixel adds one, so 0 means that the area has the one colour throughout.
    const QImage shot = dialog.grab().toImage();
    const QRect area =
        busy_indicator::clearedArea(busy_indicator::origin(dialog.size())) & shot.rect();
    int others = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            others += shot.pixelColor(x, y) != colour;
    return others;
}

// Plays the worker: wParam is a row or kBatchEnded, lParam the outcome. sendEvent() delivers at
// once, so the dialog has handled the notice when this returns, without the event loop.
void sendNotice(CTessalyDlg& dialog, std::intptr_t wParam, std::intptr_t lParam,
                FailureReason reason = {}) {
    ConvertProgressEvent notice(wParam, lParam, std::move(reason));
    QCoreApplication::sendEvent(&dialog, &notice);
}

} // namespace

// Most tests build a dialog of their own, work it through its controls and compare rows, boxes and
// files; those that convert also set up a Stage. The settings a batch takes over, such as
// g_jobFiles, are globals that outlive a test, so a test expecting no batch first gives g_jobFiles
// a known value.
class ConversionControlTest : public QObject {
    Q_OBJECT
private slots:
    // The scripted Word serves one thread: one document at a time, in row order.
    void initTestCase() { qputenv("TESSALY_JOBS", "1"); }
    void startWithAnEmptyListChangesNothing();
    void startRunsTheListFromTheTopRowDown();
    void rowsReadTheOutcomeOfTheirDocument_data();
    void rowsReadTheOutcomeOfTheirDocument();
    void formatAndSizeAtStartServeTheWholeBatch_data();
    void formatAndSizeAtStartServeTheWholeBatch();
    void theLongPictureChoiceStacksEachDocumentsPages();
    void failedRowsSayWhy_data();
    void failedRowsSayWhy();
    void indicatorSteps_data();
    void indicatorSteps();
    void enterKeepsAskingThroughABatch_data();
    void enterKeepsAskingThroughABatch();
    void everyWayOutAsks_data();
    void everyWayOutAsks();
    void endingDuringABatch_data();
    void endingDuringABatch();
    void choosingTheOutputFolder_data();
    void choosingTheOutputFolder();
    void openFolderOpensTheShownFolder();
    void openFolderWithoutAFileManagerSaysSo();
    void outputFolderIsCheckedOnceBeforeTheBatch_data();
    void outputFolderIsCheckedOnceBeforeTheBatch();
    void roomForAFirstPicture_data();
    void roomForAFirstPicture();
    void progressTexts_data();
    void progressTexts();
    void progressInNumbersWhileTheBatchRuns();
    void stopEndsTheBatchAfterThePictureBeingWritten();
    void theSummaryListsTheFailuresAndLeadsOn();
    void retryConvertsOnlyTheFailedRows();
    void theSummaryBoxCopiesTheFailures();
    void doubleClickOnAConvertedRowOpensItsFolder();
};

namespace {

// Holds the scripted Word at the `holdAt`-th page asked for (counted over the batch) until
// released, so that a test sees the window mid-batch.
struct PageGate {
    // The worker's thread counts and waits here while the test's thread reads and releases, which
    // is why the three flags are atomic.
    std::atomic<int> pagesAsked{0};
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    QByteArray blank = makeTestPdf(QSizeF(210, 297), QRectF());

    // Replaces the script's page source. The lambda keeps `this`, so the gate has to outlive the
    // fetching of pages. Must be called before Start.
    void install(FakeWordState& word, int holdAt) {
        // The count runs on from one document to the next and is never reset: with two-page
        // documents, holdAt 4 is the second page of the second document. Requests before and after
        // that one pass straight through.
        word.script.pageBits = [this, holdAt](int) {
            if (++pagesAsked == holdAt) {
                holding = true;
                while (!released)
                    QThread::msleep(5);
            }
            return automation::Variant::fromBytes(blank);
        };
    }
    ~PageGate() { released = true; }
};

// The same label shows the running count during a batch and the tally once it has ended.
QString progressText(const CTessalyDlg& dialog) {
    return static_cast<QLabel*>(dialog.control(IDC_PROGRESS_TEXT))->text();
}

} // namespace

void ConversionControlTest::openFolderWithoutAFileManagerSaysSo() {
    // Nothing on the way that could open a folder: no handler, and no launcher on PATH.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    setOutputFolder(dialog, "/srv/输出");
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_OPEN_DIR))->click();
    // Put back before the comparison, which returns from the test on a mismatch, so that the tests
    // after this one find their usual PATH.
    qputenv("PATH", path);

    QCOMPARE(script.shownTexts(),
             QStringList{QStringLiteral("没有找到可以打开目录的文件管理器。\n目录：/srv/输出")});
}

// A folder that begins with a slash is used as it stands; any other name is taken inside the
// stage's temporary folder.
void ConversionControlTest::outputFolderIsCheckedOnceBeforeTheBatch_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << "missing" << QStringLiteral("输出文件目录不存在：");
    QTest::newRow("a file") << "a file" << QStringLiteral("输出文件目录不存在：");
    // sysfs takes no new file, not even from root.
    QTest::newRow("takes no file")
        << "/sys" << QStringLiteral("输出文件目录无法写入：/sys\n原因：");
}

// Every page of every document would fail the same way: the user hears it once, before the
// batch, and nothing starts.
void ConversionControlTest::outputFolderIsCheckedOnceBeforeTheBatch() {
    QFETCH(QString, folder);
    QFETCH(QString, said);

    Stage stage;
    // Made for each row, though only "a file" needs it: a path that exists but is no folder is
    // reported like a missing one.
    QFile file(stage.root.filePath("a file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString out = folder.startsWith('/') ? folder : stage.root.filePath(folder);
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog, {stage.document("a.docx"), stage.document("b.docx")});
    setOutputFolder(dialog, out);
    // An earlier test may have left its list here. Cleared first, the list shows by staying empty
    // that Start handed nothing over.
    g_jobFiles.clear();
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();

    // Two documents are listed but one box is expected, so the check is made for the batch and not
    // for each document.
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, PromptKind::Information);
    // Only the beginning and the end of the text are compared; the path and the system's reason
    // between them depend on the machine.
    QVERIFY2(script.shown().first().text.startsWith(said), qPrintable(script.shownTexts()[0]));
    QVERIFY(script.shown().first().text.endsWith(QStringLiteral("转换未开始。")));
    QVERIFY(!dialog.batchRunning());
    QCOMPARE(controlsEnabled(dialog, kBatchControls, false), QList<int>{});
    QVERIFY(g_jobFiles.isEmpty());
    // Word was not even started, so the check comes before any work on a document.
    QCOMPARE(stage.word->applicationsCreated, 0);
    QCOMPARE(states(dialog), QStringList(2, kPending));
}

// The expected room is width × height × 3 bytes for bmp and a tenth of that for jpg and png. For
// jpg medium, 2100 × 2970 × 3 is 18,711,000, so 1,871,100 bytes. The qint64 is needed because a
// value streamed into a test row must have exactly its column's type.
void ConversionControlTest::roomForAFirstPicture_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("bmp large") << "bmp" << 1 << qint64(4200) * 5940 * 3;
    QTest::newRow("bmp small") << "bmp" << 3 << qint64(840) * 1188 * 3;
    QTest::newRow("jpg medium") << "jpg" << 2 << qint64(2100) * 2970 * 3 / 10;
    QTest::newRow("png small") << "png" << 3 << qint64(840) * 1188 * 3 / 10;
}

void ConversionControlTest::roomForAFirstPicture() {
    QFETCH(QString, format);
    QFETCH(int, size);
    QFETCH(qint64, bytes);
    QCOMPARE(roomForFirstPicture(format, size), bytes);
    // Tries the limit from both sides: exactly enough room and one byte more give no problem, one
    // byte less gives the message. The first number is the free room, the second the room needed.
    QCOMPARE(roomProblem("/out", bytes, bytes), QString());
    QCOMPARE(roomProblem("/out", bytes + 1, bytes), QString());
    const QString full = roomProblem("/out", bytes - 1, bytes);
    QVERIFY2(full.startsWith(QStringLiteral("输出文件目录所在磁盘空间不足：/out\n剩余 ")),
             qPrintable(full));
}

void ConversionControlTest::progressTexts_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("secondsSoFar");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("tally");
    // With no document finished there is no pace to reckon from, so the running text leaves out
    // the time remaining although three pages are written.
    QTest::newRow("nothing finished yet")
        << 200 << 0 << 0 << 3 << 20 << QStringLiteral("已完成 0/200 · 已写 3 页")
        << QStringLiteral("共 200 个：成功 0，失败 0，未转换 200");
    // 35 converted and 2 failed make 37 finished in 66 seconds, about 1.78 seconds each. The 163
    // left would need about 291 seconds, or 4.85 minutes, shown as 5. Reckoned from the 35
    // converted alone it would be about 307 seconds, shown as 6, so failures count towards the
    // pace.
    QTest::newRow("minutes left, rounded up")
        << 200 << 35 << 2 << 400 << 66
        << QStringLiteral("已完成 37/200 · 已写 400 页 · 剩余约 5 分钟")
        << QStringLiteral("共 200 个：成功 35，失败 2，未转换 163");
    // Nine documents in 45 seconds are 5 seconds each, so the one left falls under a minute and
    // gets the wording without a number.
    QTest::newRow("under a minute")
        << 10 << 9 << 0 << 9 << 45 << QStringLiteral("已完成 9/10 · 已写 9 页 · 剩余不到 1 分钟")
        << QStringLiteral("共 10 个：成功 9，失败 0，未转换 1");
    // With nothing left, the running text drops its estimate and the tally its count of documents
    // not converted.
    QTest::newRow("all finished") << 200 << 195 << 5 << 2000 << 600
                                  << QStringLiteral("已完成 200/200 · 已写 2000 页")
                                  << QStringLiteral("共 200 个：成功 195，失败 5");
}

void ConversionControlTest::progressTexts() {
    QFETCH(int, total);
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(int, pages);
    QFETCH(int, secondsSoFar);
    QFETCH(QString, running);
    QFETCH(QString, tally);

    // The clock's zero point serves as the start. Both times are handed in, so the row's seconds
    // pass without any waiting.
    const BatchProgress::Clock::time_point start{};
    BatchProgress progress;
    progress.start(total, start);
    for (int i = 0; i < converted; ++i)
        progress.documentConverted();
    for (int i = 0; i < failed; ++i)
        progress.documentFailed(QStringLiteral("/docs/%1.docx").arg(i));
    for (int i = 0; i < pages; ++i)
        progress.pageWritten();
    QCOMPARE(progress.runningText(start + std::chrono::seconds(secondsSoFar)), running);
    QCOMPARE(progress.tallyText(), tally);
    // Each failure is kept with its document, not merely counted, because the summary lists them.
    QCOMPARE(progress.failures().size(), failed);
}

void ConversionControlTest::progressInNumbersWhileTheBatchRuns() {
    Stage stage(2);
    PageGate gate;
    gate.install(*stage.word, 4); // the second page of the second document
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog,
                  {stage.document("a.docx"), stage.document("b.docx"), stage.document("c.docx")});
    setOutputFolder(dialog, stage.out);
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    // Read before the event loop has run, so this is the text Start itself sets, whatever the
    // worker has done meanwhile.
    QCOMPARE(progressText(dialog), QStringLiteral("已完成 0/3 · 已写 0 页"));

    QTRY_VERIFY_WITH_TIMEOUT(gate.holding, kBatchTimeoutMs);
    // The gate shows what the worker has asked for, not what the window has been told, so the text
    // needs a wait of its own. Three pages are the two of the first document and the first of the
    // second. The comparison stops before the estimate, which depends on the machine's speed.
    QTRY_VERIFY_WITH_TIMEOUT(
        progressText(dialog).startsWith(QStringLiteral("已完成 1/3 · 已写 3 页 · 剩余")),
        kBatchTimeoutMs);
    QCOMPARE(states(dialog), (QStringList{convertedState(2), kPending, kPending}));
    gate.released = true;

    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    QCOMPARE(states(dialog), QStringList(3, convertedState(2)));
    // The label keeps the tally after the batch, in the same words as the summary.
    QCOMPARE(progressText(dialog), QStringLiteral("共 3 个：成功 3，失败 0"));
    QCOMPARE(summaryTally(script), QStringLiteral("共 3 个：成功 3，失败 0"));
}

// Stop lets the picture being written finish and begins nothing more; what is not converted
// waits for the next Start, and the window is as before the batch.
void ConversionControlTest::stopEndsTheBatchAfterThePictureBeingWritten() {
    Stage stage(3);
    PageGate gate;
    // Holds the second page of the first document, so the first picture can be finished while
    // nothing more is begun.
    gate.install(*stage.word, 2);
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    listDocuments(dialog,
                  {stage.document("a.docx"), stage.document("b.docx"), stage.document("c.docx")});
    setOutputFolder(dialog, stage.out);
    // A row that failed before and is never begun now reads as waiting, like the others.
    sendNotice(dialog, 2, kDocumentFailed, FailureReason::of(FailureKind::NotWordDocument));
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QWidget* stop = dialog.control(IDC_STOP_CONVERT);
    QVERIFY(stop->isVisible() && stop->isEnabled());
    QVERIFY(!dialog.control(IDC_START_CONVERT)->isVisible());
    // Stop takes exactly the place of Start, so the two must never be visible together.
    QCOMPARE(stop->geometry(), dialog.control(IDC_START_CONVERT)->geometry());
    QTRY_VERIFY_WITH_TIMEOUT(gate.holding, kBatchTimeoutMs);
    // The first picture has to be on disk before Stop is clicked; otherwise the file list expected
    // below would depend on how far the drawing had come.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(stage.out).filePath("a/1.jpg")), kBatchTimeoutMs);

    static_cast<QPushButton*>(stop)->click();
    // Stop goes grey at the click, while the batch runs on until the held page returns, so it
    // cannot be pressed twice.
    QVERIFY(!stop->isEnabled());
    gate.released = true;
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));

    // The first document reads as waiting too, although one of its pages is on disk: a row counts
    // as converted only when its whole document is done.
    QCOMPARE(states(dialog), QStringList(3, kPending));
    // The reason from the earlier failure has to go together with the state it explained.
    QCOMPARE(toolTipOfCell(*fileList(dialog), 2, 1), QString());
    // The page being fetched when Stop came was not begun.
    QCOMPARE(filesUnder(stage.out), QStringList{"a/1.jpg"});
    // Word is started once for each document begun, so one application means that the second and
    // third were never begun.
    QCOMPARE(stage.word->applicationsCreated, 1);
    QCOMPARE(stage.word->liveObjects, 0);
    QVERIFY(!stop->isVisible());
    QVERIFY(dialog.control(IDC_START_CONVERT)->isVisible());
    QCOMPARE(controlsEnabled(dialog, kBatchControls, false), QList<int>{});
    QCOMPARE(summaryTally(script), QStringLiteral("共 3 个：成功 0，失败 0，未转换 3"));

    // The next Start takes the list up again.
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    // The gate cannot hold again, since its count is already past 2 and it stays released. The
    // first document is converted from its beginning, which gives three pages for each row.
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    QCOMPARE(states(dialog), QStringList(3, convertedState(3)));
}

void ConversionControlTest::theSummaryListsTheFailuresAndLeadsOn() {
    Stage stage;
    stage.word->script.failOpenFor = stage.document("b.docx");
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog, {stage.document("a.docx"), stage.document("b.docx")});
    setOutputFolder(dialog, stage.out);
    PromptScript script;
    // Chosen in advance, because the summary asks for its answer as soon as the batch ends.
    script.answerSummaryNext(SummaryChoice::OpenFolder);
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    // The folder has to have been opened by now, since the recorder hears nothing after this line.
    QDesktopServices::unsetUrlHandler("file");

    QCOMPARE(script.shown().size(), 1);
    const ShownPrompt summary = script.shown().first();
    QCOMPARE(summary.kind, PromptKind::Summary);
    QCOMPARE(summary.text, QStringLiteral("共 2 个：成功 1，失败 1"));
    const QString why = toolTipOfCell(*fileList(dialog), 1, 1);
    QVERIFY(!why.isEmpty());
    // The summary gives the failed document's full path and then the same reason as the tooltip of
    // its row, so the two must be worded from one source.
    QCOMPARE(summary.detail, stage.document("b.docx") + QStringLiteral("：") + why);
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(stage.out)});
}

void ConversionControlTest::retryConvertsOnlyTheFailedRows() {
    Stage stage;
    stage.word->script.failOpenFor = stage.document("b.docx");
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    const QStringList documents{stage.document("a.docx"), stage.document("b.docx"),
                                stage.document("c.docx")};
    listDocuments(dialog, documents);
    setOutputFolder(dialog, stage.out);
    PromptScript script;
    // The summary's choice runs the failed row again at once; it fails again, and the second
    // summary is closed.
    script.answerSummaryNext(SummaryChoice::RetryFailed);
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    // One wait covers both batches: the retry starts while the first batch's end is being handled,
    // so batchRunning() is true again before the wait looks at it.
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    // By now this is the list of the second batch, which replaced the three documents of the
    // first.
    QCOMPARE(g_jobFiles, QStringList{documents[1]});
    // summaryTally() gives the first summary, over all three rows; the second, over the one row
    // retried, is the last text shown.
    QCOMPARE(summaryTally(script), QStringLiteral("共 3 个：成功 2，失败 1"));
    QCOMPARE(script.shownTexts().last(), QStringLiteral("共 1 个：成功 0，失败 1"));

    // Once the document opens, its row alone is converted; the others are left as they are.
    stage.word->script.failOpenFor.clear();
    // Noted before the retry, so that exactly one more application proves that the converted rows
    // were not run again.
    const int applications = stage.word->applicationsCreated;
    dialog.OnRetryFailed();
    QCOMPARE(g_jobFiles, QStringList{documents[1]});
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    QCOMPARE(states(dialog), QStringList(3, kConvertedOnePage));
    QCOMPARE(stage.word->applicationsCreated, applications + 1);
    QCOMPARE(script.shownTexts().last(), QStringLiteral("共 1 个：成功 1，失败 0"));

    // Empties the record, so that the box of the next call stands alone in the comparison.
    script.clearShown();
    // No failed row is left, so this gives a notice and starts no batch.
    dialog.OnRetryFailed();
    QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("没有转换失败的文件")});
    QVERIFY(!dialog.batchRunning());
}

// The failed documents are there to be sent on: selectable, and copied whole by one button.
void ConversionControlTest::theSummaryBoxCopiesTheFailures() {
    // The summary box is built directly, without a batch: the scripted prompts answer in its stead
    // and never show its list or buttons.
    QWidget owner;
    const QStringList failures{QStringLiteral("/docs/甲.docx：不是Word文档"),
                               QStringLiteral("/docs/乙.doc：文件已损坏")};
    BatchSummaryDialog summary(&owner, QStringLiteral("tessaly"),
                               QStringLiteral("共 5 个：成功 3，失败 2"), failures);
    QVERIFY(summary.failureList()->isReadOnly());
    QCOMPARE(summary.failureList()->toPlainText(), failures.join('\n'));
    QVERIFY(summary.failureList()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QPushButton* copy = nullptr;
    QPushButton* retry = nullptr;
    for (QPushButton* button : summary.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("复制列表"))
            copy = button;
        if (button->text() == QStringLiteral("重新转换失败项"))
            retry = button;
    }
    QVERIFY(copy && retry);
    // Emptied first, so that text left from before cannot pass for the copy.
    QApplication::clipboard()->clear();
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), failures.join('\n'));
    // The button does not run anything itself; it records the choice, which the box's owner reads
    // through choice().
    retry->click();
    QCOMPARE(summary.choice(), SummaryChoice::RetryFailed);

    // Without failures there is nothing to list or to run again.
    BatchSummaryDialog allGood(&owner, QStringLiteral("tessaly"),
                               QStringLiteral("共 5 个：成功 5，失败 0"), {});
    // The list is not built at all, rather than left empty, so callers have to expect a null
    // pointer here. The copy and retry buttons are missing as well.
    QVERIFY(!allGood.failureList());
    QStringList texts;
    for (QPushButton* button : allGood.findChildren<QPushButton*>())
        texts << button->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("打开目录"), QStringLiteral("确定")}));
}

void ConversionControlTest::doubleClickOnAConvertedRowOpensItsFolder() {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    listDocuments(dialog, {"/docs/a.docx", "/docs/b.docx", "/docs/c.docx"});
    // The three rows differ in what a double click has to go by: the first is converted but its
    // notice named no folder, the second is converted into /out/b, and the third failed although
    // its notice named one.
    sendNotice(dialog, 0, kDocumentConverted);
    ConvertProgressEvent converted(1, kDocumentConverted, {}, 3, "/out/b");
    QCoreApplication::sendEvent(&dialog, &converted);
    ConvertProgressEvent failed(2, kDocumentFailed, FailureReason::of(FailureKind::Damaged), 0,
                                "/out/c");
    QCoreApplication::sendEvent(&dialog, &failed);
    QCOMPARE(states(dialog), (QStringList{kConverted, convertedState(3), kFailed}));

    QTableWidget* list = fileList(dialog);
    for (int row = 0; row < 3; ++row) {
        const QPoint cell = list->visualRect(list->model()->index(row, 0)).center();
        // As a mouse does it: the first click, then the second, which is the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        // mouseDClick() alone would leave out the ordinary click that comes before a user's double
        // click, and with it the selection that click makes.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    }
    QDesktopServices::unsetUrlHandler("file");
    // One entry in all: a row opens a folder only when it is converted and its notice said where
    // the pictures went.
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile("/out/b")});
}

void ConversionControlTest::startWithAnEmptyListChangesNothing() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // A mark that no batch would leave behind: finding it unchanged shows that Start returned
    // before writing any setting for the worker.
    g_jobFiles = QStringList{QStringLiteral("untouched")};
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();

    QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("无可转换的文件")});
    QCOMPARE(script.shown().first().kind, PromptKind::Information);
    QCOMPARE(controlsEnabled(dialog, kBatchControls + kAlwaysEnabled, false), QList<int>{});
    QVERIFY(!dialog.batchRunning());
    QCOMPARE(g_jobFiles, QStringList{QStringLiteral("untouched")});
}

void ConversionControlTest::startRunsTheListFromTheTopRowDown() {
    Stage stage;
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Deliberately not in alphabetical order, so that a list sorted by name on its way to the
    // batch would fail the comparison of g_jobFiles below.
    const QStringList documents{stage.document("c.docx"), stage.document("a.doc"),
                                stage.document("b.docx")};
    listDocuments(dialog, documents);
    setOutputFolder(dialog, stage.out);

    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    // Nothing the worker posts is handled before the event loop runs again, so this is the
    // window as it stands while the batch runs.
    QVERIFY(dialog.batchRunning());
    QCOMPARE(controlsEnabled(dialog, kBatchControls, true), QList<int>{});
    QCOMPARE(controlsEnabled(dialog, kAlwaysEnabled, false), QList<int>{});
    QCOMPARE(g_jobFiles, documents);
    QCOMPARE(g_outputDir, stage.out);
    // Ticks by hand before the event loop can run the real timer, so exactly one step has been
    // made and the first square is the black one.
    dialog.OnTimer();
    QCOMPARE(squareColours(dialog), blackAt(0));

    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    QCOMPARE(states(dialog), QStringList(3, kConvertedOnePage));
    QCOMPARE(controlsEnabled(dialog, kBatchControls + kAlwaysEnabled, false), QList<int>{});
    QCOMPARE(pixelsOtherThan(dialog, busy_indicator::clearingColour()), 0);
    // Compared by name; the order in which the documents were converted, c, a, b, does not show
    // here.
    QCOMPARE(filesUnder(stage.out), (QStringList{"a/1.jpg", "b/1.jpg", "c/1.jpg"}));

    // A second run takes every row again, done ones included, and they keep their text.
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QCOMPARE(states(dialog), QStringList(3, kConvertedOnePage));
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    // Three rows in two runs, with one application for each document.
    QCOMPARE(stage.word->applicationsCreated, 6);
}

// The failing document is given by name only, since the stage's temporary folder is not known
// until the test runs. Warnings are the boxes before the summary; the tally is the summary's own
// text.
void ConversionControlTest::rowsReadTheOutcomeOfTheirDocument_data() {
    QTest::addColumn<bool>("wordAvailable");
    QTest::addColumn<QString>("failingDocument");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("tally");
    QTest::newRow("all converted")
        << true << QString() << QStringList{kConvertedOnePage, kConvertedOnePage} << QStringList{}
        << QStringLiteral("共 2 个：成功 2，失败 0");
    QTest::newRow("second cannot be opened")
        << true << "b.docx" << QStringList{kConvertedOnePage, kFailed} << QStringList{}
        << QStringLiteral("共 2 个：成功 1，失败 1");
    // The same cause comes up once a batch; the rows and the summary say the rest.
    QTest::newRow("Word does not start") << false << QString() << QStringList{kFailed, kFailed}
                                         << QStringList{QStringLiteral("无法启动Word服务器!")}
                                         << QStringLiteral("共 2 个：成功 0，失败 2");
}

void ConversionControlTest::rowsReadTheOutcomeOfTheirDocument() {
    QFETCH(bool, wordAvailable);
    QFETCH(QString, failingDocument);
    QFETCH(QStringList, states);
    QFETCH(QStringList, warnings);
    QFETCH(QString, tally);

    Stage stage;
    if (!failingDocument.isEmpty())
        stage.word->script.failOpenFor = stage.document(failingDocument);
    // The stage has just registered its fake, so it is taken away again to give a machine where
    // Word cannot be started.
    if (!wordAvailable)
        unregisterFakeWord();
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog, {stage.document("a.docx"), stage.document("b.docx")});
    setOutputFolder(dialog, stage.out);

    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    // The fetched variable `states` hides the helper of that name, which is why the call is
    // written with its namespace.
    QCOMPARE(window_test::states(dialog), states);
    // The order matters: warnings come while the batch runs, the summary after them.
    QCOMPARE(script.shownTexts(), warnings + QStringList{tally});
    for (const ShownPrompt& shown : script.shown()) {
        QCOMPARE(shown.kind, shown.text == tally ? PromptKind::Summary : PromptKind::Warning);
        QCOMPARE(shown.caption, QCoreApplication::applicationName());
    }
}

// The numbers 1, 2 and 3 are what g_imageSize holds for large, medium and small. Large is twice
// medium in each direction and small 0.4 times it: 2100 × 0.4 is 840 and 2970 × 0.4 is 1188.
void ConversionControlTest::formatAndSizeAtStartServeTheWholeBatch_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("sizeButton");
    QTest::addColumn<int>("sizeChoice");
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("jpg large") << "jpg" << int(IDC_SIZE_LARGE) << 1 << QSize(4200, 5940);
    QTest::newRow("png medium") << "png" << int(IDC_SIZE_MEDIUM) << 2 << QSize(2100, 2970);
    QTest::newRow("bmp small") << "bmp" << int(IDC_SIZE_SMALL) << 3 << QSize(840, 1188);
}

void ConversionControlTest::formatAndSizeAtStartServeTheWholeBatch() {
    QFETCH(QString, format);
    QFETCH(int, sizeButton);
    QFETCH(int, sizeChoice);
    QFETCH(QSize, pictureSize);

    Stage stage;
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog, {stage.document("a.docx"), stage.document("b.docx")});
    setOutputFolder(dialog, stage.out);
    auto* formats = static_cast<QComboBox*>(dialog.control(IDC_IMAGE_FORMAT));
    formats->setCurrentText(format);
    static_cast<QRadioButton*>(dialog.control(sizeButton))->setChecked(true);

    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    // Start copies the choices into these globals, which the batch then works from; they are read
    // here before the controls are changed.
    QCOMPARE(g_imageFormat, format);
    QCOMPARE(g_imageSize, sizeChoice);
    // Changing the choices once the batch runs must not reach the documents still to come.
    formats->setCurrentText(format == "png" ? "bmp" : "png");
    static_cast<QRadioButton*>(
        dialog.control(sizeButton == IDC_SIZE_SMALL ? IDC_SIZE_MEDIUM : IDC_SIZE_SMALL))
        ->setChecked(true);
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));

    const QStringList expected{"a/1." + format, "b/1." + format};
    QCOMPARE(filesUnder(stage.out), expected);
    // Both pictures have to have the first choice's size, the second document's as well, whose
    // turn came after the controls had changed.
    for (const QString& file : expected)
        QCOMPARE(QImageReader(QDir(stage.out).filePath(file)).size(), pictureSize);
}

// "合并为长图" gives each document one long picture of its pages, at the size chosen; with
// "显示修订" the batch draws tracked changes too.
void ConversionControlTest::theLongPictureChoiceStacksEachDocumentsPages() {
    Stage stage;
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog, {stage.document("a.docx")});
    setOutputFolder(dialog, stage.out);
    static_cast<QComboBox*>(dialog.control(IDC_IMAGE_FORMAT))->setCurrentText("png");
    static_cast<QRadioButton*>(dialog.control(IDC_SIZE_SMALL))->setChecked(true);
    auto* longPicture = static_cast<QCheckBox*>(dialog.control(IDC_LONG_PICTURE));
    QCOMPARE(longPicture->text(), QStringLiteral("合并为长图"));
    // Off unless the user asks for it, so a batch gives one picture for each page by default.
    QVERIFY(!longPicture->isChecked());
    longPicture->setChecked(true);
    // "显示修订" beside it asks for tracked changes to be drawn; unchecked, the pictures are as
    // they always were.
    auto* showChanges = static_cast<QCheckBox*>(dialog.control(IDC_SHOW_CHANGES));
    QCOMPARE(showChanges->text(), QStringLiteral("显示修订"));
    QVERIFY(!showChanges->isChecked());
    showChanges->setChecked(true);
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    // Like format and size, both choices are taken over at the moment of Start.
    QVERIFY(g_longPicture);
    QCOMPARE(g_markup, Markup::Changes);
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    // The long picture takes the place of the single pages: no a/1.png is written beside it.
    QCOMPARE(filesUnder(stage.out), QStringList{"a/long-1.png"});
    // Only the width is fixed by the size choice; the height of a stacked picture depends on the
    // pages in it.
    QCOMPARE(QImageReader(QDir(stage.out).filePath("a/long-1.png")).size().width(), 840);
    QVERIFY(stage.word->callNames().contains("View.36")); // ShowInsertionsAndDeletions
}

namespace {

// A server that SIGKILL ended while it started.
FailureReason serverKilledWhileStarting() {
    // The kind says what failed and the cause says why; the number then holds the signal that
    // ended the server, which the tooltip names in words and as SIGKILL.
    FailureReason reason = FailureReason::because(FailureKind::CannotStartServer,
                                                  FailureCause::ServerEndedWhileStarting);
    reason.number = SIGKILL;
    return reason;
}

} // namespace

void ConversionControlTest::failedRowsSayWhy_data() {
    // One notice per entry for row 0: its outcome and, for a failure, the reason it carries.
    QTest::addColumn<QList<bool>>("converted");
    // Must be as long as the first column, since the test reads both lists with one index. An
    // empty pair of braces stands for a reason with nothing in it.
    QTest::addColumn<QList<FailureReason>>("reasons");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("toolTip");

    const FailureReason notWord = FailureReason::of(FailureKind::NotWordDocument);
    // The system's error number is kept with the path, and the tooltip expected below turns ENOSPC
    // into its Chinese wording.
    const FailureReason cannotWrite = FailureReason::ofSystemError(
        FailureKind::CannotWritePicture, QStringLiteral("/out/报告/2.jpg"), ENOSPC);
    QTest::newRow("not a document") << QList<bool>{false} << QList<FailureReason>{notWord}
                                    << kFailed << QStringLiteral("不是Word文档");
    QTest::newRow("picture not written")
        << QList<bool>{false} << QList<FailureReason>{cannotWrite} << kFailed
        << QStringLiteral("无法写入图片 /out/报告/2.jpg：设备上没有空间");
    QTest::newRow("server killed")
        << QList<bool>{false} << QList<FailureReason>{serverKilledWhileStarting()} << kFailed
        << QStringLiteral("无法启动Word服务器：Word服务器意外停止（已杀死，SIGKILL）");
    // A failure without a reason still reads as failed but brings up no tooltip, rather than an
    // empty or invented one.
    QTest::newRow("no reason known")
        << QList<bool>{false} << QList<FailureReason>{{}} << kFailed << QString();
    QTest::newRow("converted") << QList<bool>{true} << QList<FailureReason>{{}} << kConverted
                               << QString();
    // The second notice has to clear the reason left by the first, or a converted row would go on
    // explaining a failure.
    QTest::newRow("converted on a later run")
        << QList<bool>{false, true} << QList<FailureReason>{notWord, {}} << kConverted << QString();
    QTest::newRow("the latest reason counts")
        << QList<bool>{false, false} << QList<FailureReason>{notWord, cannotWrite} << kFailed
        << cannotWrite.chinese();
}

// "失败" alone leaves the user guessing; the mouse resting on it gives the reason.
void ConversionControlTest::failedRowsSayWhy() {
    QFETCH(QList<bool>, converted);
    QFETCH(QList<FailureReason>, reasons);
    QFETCH(QString, state);
    QFETCH(QString, toolTip);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // The second row gets no notice, so it shows whether a reason strays beyond its own row.
    listDocuments(dialog, {QStringLiteral("/docs/x.docx"), QStringLiteral("/docs/y.docx")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (qsizetype i = 0; i < converted.size(); ++i)
        sendNotice(dialog, 0, converted[i] ? kDocumentConverted : kDocumentFailed, reasons[i]);

    QCOMPARE(states(dialog), (QStringList{state, kPending}));
    QCOMPARE(toolTipOfCell(*fileList(dialog), 0, 1), toolTip);
    QCOMPARE(toolTipOfCell(*fileList(dialog), 1, 1), QString());
}

// The events are played from left to right. For "ttnt" the two ticks bring the black square to 1,
// the notice sets the count back without repainting, and the last tick paints 0; without the
// notice it would have been 2.
void ConversionControlTest::indicatorSteps_data() {
    // t: a tick of the timer; n: a row notice; m: a notice for a row that does not exist.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("blackSquare");
    QTest::newRow("first tick") << "t" << 0;
    QTest::newRow("second tick") << "tt" << 1;
    QTest::newRow("third tick") << "ttt" << 2;
    QTest::newRow("after the right, the left again") << "tttt" << 0;
    QTest::newRow("a notice leaves the picture until the tick") << "ttn" << 1;
    QTest::newRow("a finished document restarts at the left") << "ttnt" << 0;
    // Row 7 does not exist in a list of one. The notice must change no row, yet it still restarts
    // the squares, because a document has finished all the same.
    QTest::newRow("a notice for a gone row restarts too") << "ttmt" << 0;
}

void ConversionControlTest::indicatorSteps() {
    QFETCH(QString, events);
    QFETCH(int, blackSquare);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    listDocuments(dialog, {QStringLiteral("/docs/a.docx")});
    for (const QChar event : events) {
        if (event == u't')
            dialog.OnTimer();
        else
            sendNotice(dialog, event == u'n' ? 0 : 7, kDocumentConverted);
    }
    QCOMPARE(squareColours(dialog), blackAt(blackSquare));
    // Only "n" speaks of the row in the list; after ticks and "m" notices alone it still waits.
    QCOMPARE(states(dialog), QStringList{events.contains(u'n') ? kConverted : kPending});

    // The text beside the squares is drawn too, in the squares' band.
    const QImage shot = dialog.grab().toImage();
    const QPoint origin = busy_indicator::origin(dialog.size());
    // The words are not read: one dark pixel, of lightness under 128, in the strip to the right of
    // the squares is enough.
    bool textDrawn = false;
    for (int y = origin.y() + 10; y < origin.y() + 30 && !textDrawn; ++y)
        for (int x = origin.x() + 80; x < origin.x() + 160 && !textDrawn; ++x)
            textDrawn = shot.pixelColor(x, y).lightness() < 128;
    QVERIFY(textDrawn);

    // The end notice wipes squares and text alike, so the whole area must be in the clearing
    // colour again.
    sendNotice(dialog, kBatchEnded, 0);
    QCOMPARE(pixelsOtherThan(dialog, busy_indicator::clearingColour()), 0);
}

void ConversionControlTest::enterKeepsAskingThroughABatch_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("space") << "space";
    QTest::newRow("enter") << "enter";
}

// Start is disabled as its batch begins; the focus it held must not pass to About, where Enter
// would open the About box: Enter during and after the batch asks whether to leave.
void ConversionControlTest::enterKeepsAskingThroughABatch() {
    QFETCH(QString, key);

    Stage stage;
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    listDocuments(dialog, {stage.document("a.docx"), stage.document("b.docx")});
    setOutputFolder(dialog, stage.out);
    QWidget* start = dialog.control(IDC_START_CONVERT);
    start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(start->hasFocus());

    QString modalSeen;
    // Presses Enter wherever the focus is and expects just the given question, answered with no so
    // that the window stays.
    const auto pressEnterOnFocus = [&](const QString& question) {
        // A modal box that comes up is noted and closed, so that a fault cannot hold the test.
        QTimer::singleShot(0, [&modalSeen] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalSeen = modal->windowTitle();
                modal->close();
            }
        });
        // This script ends with the lambda. None exists when the batch ends, so the summary comes
        // up as a real box, which the test closes with the keyboard further down.
        PromptScript script;
        script.confirmNext(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(script.shownTexts(), QStringList{question});
        // Lets the timer above fire now if no modal box has done so already; left pending, it
        // would close the real summary later on.
        QTest::qWait(0);
        QCOMPARE(modalSeen, QString());
    };

    QTest::keyClick(start, key == "space" ? Qt::Key_Space : Qt::Key_Return);
    QVERIFY(dialog.batchRunning());
    // The list is one of the controls a batch leaves enabled, so the focus can stay there until
    // the batch is over.
    QCOMPARE(QApplication::focusWidget(), dialog.control(IDC_FILE_LIST));
    pressEnterOnFocus(askExitWithWaiting(2));
    QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
    // The summary is up with its OK as the default: Enter closes it, and the focus is back
    // where it was.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BatchSummaryDialog*>(QApplication::activeModalWidget()),
                             kBatchTimeoutMs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(QApplication::focusWidget(), dialog.control(IDC_FILE_LIST));
    // The batch has ended, so the question comes without its line about waiting documents.
    pressEnterOnFocus(kAskExit);
    QVERIFY(dialog.isVisible());
}

void ConversionControlTest::everyWayOutAsks_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("answer");
    // Each way out is tried with both answers, six rows in all.
    for (const char* way : {"exit button", "escape", "close box"}) {
        QTest::addRow("%s, yes", way) << way << true;
        QTest::addRow("%s, no", way) << way << false;
    }
}

void ConversionControlTest::everyWayOutAsks() {
    QFETCH(QString, way);
    QFETCH(bool, answer);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    PromptScript script;
    script.confirmNext(answer);
    if (way == "exit button")
        static_cast<QPushButton*>(dialog.control(IDCANCEL))->click();
    else if (way == "escape")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();

    QCOMPARE(script.shownTexts(), QStringList{kAskExit});
    QCOMPARE(script.shown().first().kind, PromptKind::QuestionYesNo);
    // The one answer given must have been taken, so the question was really put and not passed
    // over.
    QVERIFY(script.allAnswersUsed());
    // The window closes on yes and stays on no, whichever way was used; the close box must not get
    // past the question.
    QCOMPARE(dialog.isVisible(), !answer);
}

void ConversionControlTest::endingDuringABatch_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("answer");
    for (const char* way : {"exit button", "enter"}) {
        QTest::addRow("%s, yes ends it", way) << way << true;
        QTest::addRow("%s, no lets it run", way) << way << false;
    }
}

void ConversionControlTest::endingDuringABatch() {
    QFETCH(QString, way);
    QFETCH(bool, answer);

    Stage stage(4);
    // Word holds the second page of the first document while the user asks to leave, until
    // the servers are ended (which fails a call in flight) or the user stays.
    std::atomic<bool> onSecondPage{false};
    std::mutex holding;
    std::condition_variable released;
    bool goOn = false;
    // Used from two sides: the server pool calls it when the servers are ended, and the test calls
    // it when the user stays.
    const auto release = [&] {
        {
            // The flag is set under the lock, so the worker cannot miss it between testing it and
            // going to sleep. The inner block gives the lock back before the notification, so the
            // woken worker can take it at once.
            std::lock_guard lock(holding);
            goOn = true;
        }
        released.notify_all();
    };
    // A pool of its own instead of noServers(), because this test has to hear when the dialog ends
    // the servers.
    FakeServerPool servers;
    servers.onEndAll = release;
    const QByteArray blank = makeTestPdf(QSizeF(210, 297), QRectF());
    stage.word->script.pageBits = [&, blank](int page) {
        // exchange() lets the first request for a second page through this branch and no later
        // one, so the second document's page 2 is not held.
        if (page == 2 && !onSecondPage.exchange(true)) {
            std::unique_lock lock(holding);
            released.wait(lock, [&] { return goOn; });
        }
        return automation::Variant::fromBytes(blank);
    };
    // Declared after everything the page source refers to, so the dialog is destroyed first.
    CTessalyDlg dialog(servers, window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    listDocuments(dialog, {stage.document("a.docx"), stage.document("b.docx")});
    setOutputFolder(dialog, stage.out);
    static_cast<QRadioButton*>(dialog.control(IDC_SIZE_SMALL))->setChecked(true);
    static_cast<QComboBox*>(dialog.control(IDC_IMAGE_FORMAT))->setCurrentText("png");

    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QTRY_VERIFY_WITH_TIMEOUT(onSecondPage, kBatchTimeoutMs);
    // The first page is drawn beside the office's work on the second; let it land first.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(stage.out).filePath("a/1.png")), kBatchTimeoutMs);
    PromptScript script;
    script.confirmNext(answer);
    if (way == "enter") {
        // The list stays usable during a batch; Enter there reaches the hidden default button.
        QTableWidget* list = fileList(dialog);
        // A row is selected as in ordinary use; Enter must reach the exit question all the same
        // and not be taken up by the row.
        list->selectRow(0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        static_cast<QPushButton*>(dialog.control(IDCANCEL))->click();
    }
    // Nothing is finished yet: both documents are still waiting.
    QCOMPARE(script.shownTexts(), QStringList{askExitWithWaiting(2)});

    if (!answer) {
        // Has to come before the wait, since the worker is still held and the batch could not end
        // otherwise.
        release();
        QVERIFY(dialog.isVisible());
        QVERIFY(waitForBatchEnd(dialog, kBatchTimeoutMs));
        QCOMPARE(states(dialog), QStringList(2, convertedState(4)));
        // Two documents of four pages each.
        QCOMPARE(filesUnder(stage.out).size(), 8);
        return;
    }
    // By the time the dialog has ended, the worker has: the page written before was written
    // whole, the one being fetched was not begun, nor any later page or document, and Word has
    // been let go.
    QVERIFY(!dialog.isVisible());
    // The picture's presence was waited for before the question, so the list is the same on a slow
    // machine as on a fast one.
    QCOMPARE(filesUnder(stage.out), (QStringList{"a/1.png"}));
    // A picture cut short would load with no size or fail to load; the full 840 × 1188 belongs to
    // the small size chosen above.
    for (const QString& file : filesUnder(stage.out))
        QCOMPARE(QImage(QDir(stage.out).filePath(file)).size(), QSize(840, 1188));
    // One application for the first document; the second never got its own.
    QCOMPARE(stage.word->applicationsCreated, 1);
    QCOMPARE(stage.word->liveObjects, 0);
}

void ConversionControlTest::choosingTheOutputFolder_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a folder") << "/srv/pictures/out"
                              << "/srv/pictures/out";
    QTest::newRow("a folder with a trailing slash") << "/srv/图片/"
                                                    << "/srv/图片";
    // An empty string is what a cancelled folder box returns, and it must leave the field as it
    // was.
    QTest::newRow("cancelled") << ""
                               << "/before";
}

void ConversionControlTest::choosingTheOutputFolder() {
    QFETCH(QString, chosen);
    QFETCH(QString, shown);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // A known text to begin with, so that the cancelled row can tell an untouched field from one
    // that was emptied.
    setOutputFolder(dialog, "/before");
    PromptScript script;
    script.chooseNext(chosen);
    static_cast<QPushButton*>(dialog.control(IDC_CHOOSE_DIR))->click();

    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, PromptKind::ChooseFolder);
    QCOMPARE(script.shown().first().text, QStringLiteral("请选择一个文件夹"));
    QCOMPARE(static_cast<QLineEdit*>(dialog.control(IDC_OUTPUT_DIR))->text(), shown);
}

void ConversionControlTest::openFolderOpensTheShownFolder() {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // The space and the Chinese letters have to survive the way from the text field into a file
    // address.
    setOutputFolder(dialog, "/srv/输出 文件");
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_OPEN_DIR))->click();
    QDesktopServices::unsetUrlHandler("file");

    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile("/srv/输出 文件")});
    // A folder that opens brings up no box; a message belongs to the failure alone.
    QVERIFY(script.shown().isEmpty());
}

// The tests run in one process and in the order of their declaration, after initTestCase() has set
// TESSALY_JOBS for them all.
QTEST_MAIN(ConversionControlTest)
#include "tst_conversion_control.moc"
