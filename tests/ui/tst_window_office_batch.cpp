// The window's batch through the real office server, on small documents made here.
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"
#include "tests/office/DocxFixtures.h"
#include "tests/office/LibreOfficeSave.h"
#include "tests/ui/PromptScript.h"
#include "tests/ui/WindowTestKit.h"
#include "ui/CTessalyDlg.h"
#include "ui/ControlIds.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace window_test;

namespace {

constexpr int kOfficeTimeoutMs = 240000;
const QSize kSmallPortrait(840, 1188);

// Office servers started by this process that still exist (zombies included).
QList<long> officeServerChildren() {
    QList<long> children;
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool numeric = false;
        const long pid = entry.toLong(&numeric);
        if (!numeric)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...; the name may hold spaces, so read after its last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const QByteArray name =
            line.mid(line.indexOf('(') + 1, line.lastIndexOf(')') - line.indexOf('(') - 1);
        if (fields.size() > 1 && fields[1] == self.toLatin1() && name.startsWith("tessaly-off"))
            children << pid;
    }
    return children;
}

// True when `file` is a whole picture of the small portrait size with something drawn on it.
bool wholePictureWithText(const QString& file) {
    const QImage picture(file);
    if (picture.size() != kSmallPortrait)
        return false;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            if (qGray(picture.pixel(x, y)) < 128)
                return true;
    return false;
}

void chooseSmallPictures(CTessalyDlg& dialog) {
    static_cast<QRadioButton*>(dialog.control(IDC_SIZE_SMALL))->setChecked(true);
}

} // namespace

class WindowOfficeBatchTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;
    std::unique_ptr<office::ServerKeeper> m_servers;

    void renewServers(const office::OfficeServerOptions& options = {}) {
        m_servers.reset();
        m_servers = std::make_unique<office::ServerKeeper>(options);
        office::registerOfficeServer(*m_servers);
    }

private slots:
    void initTestCase() {
        // One document at a time: the second is never begun when the window is left.
        qputenv("TESSALY_JOBS", "1");
    }
    // Each window ends its servers when it goes: each test has servers of its own.
    void init() { renewServers(); }
    void cleanup() { m_servers.reset(); }

    void aBatchOfTwoDocuments();
    void protectedDocumentsAskForTheirPassword();
    void endingDuringABatchLeavesNoServerAndNoPartialPicture();
    void consecutiveBatchesConvertEveryGoodDocument_data();
    void consecutiveBatchesConvertEveryGoodDocument();
};

void WindowOfficeBatchTest::aBatchOfTwoDocuments() {
    const QString first = work.filePath("季度 报告.docx");
    const QString second = work.filePath("notes.docx");
    QVERIFY(fixtures::writeFile(first, fixtures::portraitPages(2)));
    QVERIFY(fixtures::writeFile(second, fixtures::portraitPages(1)));
    const QString out = work.filePath("out-batch");
    QVERIFY(QDir().mkpath(out));

    CTessalyDlg dialog(*m_servers, window_test::scriptedPrompts());
    listDocuments(dialog, {first, second});
    setOutputFolder(dialog, out);
    chooseSmallPictures(dialog);
    PromptScript script;
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QVERIFY(waitForBatchEnd(dialog, kOfficeTimeoutMs));

    QCOMPARE(states(dialog), (QStringList{convertedState(2), convertedState(1)}));
    QVERIFY2(boxesBesidesTheSummary(script).isEmpty(), qPrintable(script.shownTexts().join(", ")));
    QCOMPARE(summaryTally(script), QStringLiteral("共 2 个：成功 2，失败 0"));
    const QStringList files{"notes/1.jpg", "季度 报告/1.jpg", "季度 报告/2.jpg"};
    QCOMPARE(filesUnder(out), files);
    for (const QString& file : files)
        QVERIFY2(wholePictureWithText(QDir(out).filePath(file)), qPrintable(file));
    // The folder's record names what drew its pictures, as the command line's do.
    QFile record(QDir(out).filePath("notes/.tessaly-complete.jpg.json"));
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(record.readAll()).object();
    QVERIFY2(!written.value("tessaly").toString().isEmpty() &&
                 !written.value("libreoffice").toString().isEmpty(),
             qPrintable(QJsonDocument(written).toJson()));
    // One server stays warm for the next Start, and goes with the window.
    QVERIFY(officeServerChildren().size() <= 1);
    dialog.done(QDialog::Rejected);
    QCOMPARE(officeServerChildren(), QList<long>{});
}

// The window asks for a protected document's password; one given for all documents opens the
// next without asking, and a document it does not open is asked for again: skipped, it fails
// as the wrong password.
void WindowOfficeBatchTest::protectedDocumentsAskForTheirPassword() {
    const QString text = QStringLiteral("Nobody reads this without the password");
    const QString first = work.filePath("locked.docx");
    const QString second = work.filePath("locked.doc");
    const QString third = work.filePath("other.docx");
    QVERIFY(
        fixtures::writeFile(first, fixtures::savedWithPassword(text, "MS Word 2007 XML", "pw")));
    QVERIFY(fixtures::writeFile(second, fixtures::savedWithPassword(text, "MS Word 97", "pw")));
    QVERIFY(
        fixtures::writeFile(third, fixtures::savedWithPassword(text, "MS Word 2007 XML", "other")));
    const QString out = work.filePath("out-passwords");
    QVERIFY(QDir().mkpath(out));

    CTessalyDlg dialog(*m_servers, window_test::scriptedPrompts());
    listDocuments(dialog, {first, second, third});
    setOutputFolder(dialog, out);
    chooseSmallPictures(dialog);
    PromptScript script;
    script.answerPasswordNext(IConversionNotifier::PasswordAnswer{"pw", true});
    script.answerPasswordNext(std::nullopt);
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    QVERIFY(waitForBatchEnd(dialog, kOfficeTimeoutMs));

    QCOMPARE(states(dialog), (QStringList{convertedState(1), convertedState(1), "失败"}));
    QStringList asked;
    for (const ShownPrompt& prompt : script.shown())
        if (prompt.kind == PromptKind::Password)
            asked << prompt.detail;
    QCOMPARE(asked, (QStringList{first, third}));
    QVERIFY(script.allAnswersUsed());
    QCOMPARE(toolTipOfCell(*fileList(dialog), 2, 1), QStringLiteral("密码错误"));
    QCOMPARE(filesUnder(out), (QStringList{"locked (2)/1.jpg", "locked/1.jpg"}));
    dialog.done(QDialog::Rejected);
}

void WindowOfficeBatchTest::endingDuringABatchLeavesNoServerAndNoPartialPicture() {
    const QString first = work.filePath("long.docx");
    const QString second = work.filePath("never.docx");
    // Long enough that the window is left while the office still works on it.
    constexpr int kPages = 400;
    QVERIFY(fixtures::writeFile(first, fixtures::portraitPages(kPages)));
    QVERIFY(fixtures::writeFile(second, fixtures::portraitPages(1)));
    const QString out = work.filePath("out-ended");
    QVERIFY(QDir().mkpath(out));

    CTessalyDlg dialog(*m_servers, window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    listDocuments(dialog, {first, second});
    setOutputFolder(dialog, out);
    chooseSmallPictures(dialog);
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();

    // Leave once the server is at work on the first document.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(out).filePath("long/1.jpg")), kOfficeTimeoutMs);
    QVERIFY(!officeServerChildren().isEmpty());
    PromptScript script;
    script.confirmNext(true);
    static_cast<QPushButton*>(dialog.control(IDCANCEL))->click();
    QVERIFY(!dialog.isVisible());

    QCOMPARE(officeServerChildren(), QList<long>{});
    const QStringList files = filesUnder(out);
    QVERIFY(!files.isEmpty());
    QVERIFY2(files.size() < kPages, qPrintable(files.join(", ")));
    for (const QString& file : files) {
        // Only whole pictures under their final names: no save file left behind.
        QVERIFY2(file.startsWith("long/") && file.endsWith(".jpg"), qPrintable(file));
        QVERIFY2(wholePictureWithText(QDir(out).filePath(file)), qPrintable(file));
    }
}

void WindowOfficeBatchTest::consecutiveBatchesConvertEveryGoodDocument_data() {
    QTest::addColumn<QByteArray>("documentUnderTest");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("documentSeconds");
    QTest::addColumn<int>("documentsPerServer");
    // Each case makes the batch's office threads start servers of their own during the batch,
    // which then wait for the next batch after those threads have ended.
    QTest::newRow("a damaged document")
        << fixtures::portraitPages(30).left(3000) << false << 180 << 50;
    QTest::newRow("a server that timed out") << fixtures::manyFullPages(6000) << false << 8 << 50;
    QTest::newRow("servers that rotated") << fixtures::portraitPages(1) << true << 180 << 3;
}

// Batch after batch in one window, two documents at a time: a document fails only for its own
// reasons, never because the server it was lent had died with the batch before.
void WindowOfficeBatchTest::consecutiveBatchesConvertEveryGoodDocument() {
    QFETCH(QByteArray, documentUnderTest);
    QFETCH(bool, converts);
    QFETCH(int, documentSeconds);
    QFETCH(int, documentsPerServer);
    office::OfficeServerOptions options;
    options.documentTimeout = std::chrono::seconds(documentSeconds);
    options.documentsPerServer = documentsPerServer;
    renewServers(options);
    qputenv("TESSALY_JOBS", "2");

    QTemporaryDir folder;
    // The document under test comes second: the first is a good one that a dead server would
    // be lent to.
    QStringList documents;
    for (const char* name : {"one.docx", "under-test.docx", "two.docx", "three.docx"}) {
        documents << folder.filePath(name);
        QVERIFY(fixtures::writeFile(documents.last(), fixtures::portraitPages(1)));
    }
    QVERIFY(fixtures::writeFile(documents[1], documentUnderTest));
    const QString out = folder.filePath("out");
    QVERIFY(QDir().mkpath(out));
    QStringList expected(documents.size(), convertedState(1));
    if (!converts)
        expected[1] = QStringLiteral("失败");

    CTessalyDlg dialog(*m_servers, window_test::scriptedPrompts());
    listDocuments(dialog, documents);
    setOutputFolder(dialog, out);
    chooseSmallPictures(dialog);
    // Every batch is run before any is judged, so that a failure shows which batches it hit.
    QStringList faults;
    for (int batch = 1; batch <= 4; ++batch) {
        PromptScript script;
        static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
        QVERIFY(waitForBatchEnd(dialog, kOfficeTimeoutMs));
        const QStringList got = states(dialog);
        QStringList why;
        for (int row = 0; row < got.size(); ++row)
            if (got[row] != expected[row])
                why << toolTipOfCell(*fileList(dialog), row, 1);
        const QString tally =
            QStringLiteral("共 4 个：成功 %1，失败 %2").arg(converts ? 4 : 3).arg(converts ? 0 : 1);
        if (got != expected || !boxesBesidesTheSummary(script).isEmpty() ||
            summaryTally(script) != tally)
            faults << QStringLiteral("batch %1: %2 %3 %4")
                          .arg(batch)
                          .arg(got.join(QLatin1Char(' ')), script.shownTexts().join(", "),
                               why.join(", "));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    dialog.done(QDialog::Rejected);
    QCOMPARE(officeServerChildren(), QList<long>{});
    qputenv("TESSALY_JOBS", "1");
}

QTEST_MAIN(WindowOfficeBatchTest)
#include "tst_window_office_batch.moc"
