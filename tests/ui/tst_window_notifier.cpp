// The engine's messages as the window shows them, and how the worker waits for them.
#include "ui/WindowNotifier.h"

#include "tests/ui/PromptScript.h"
#include "tests/ui/WindowTestKit.h"
#include "ui/DialogPrompter.h"
#include "ui/PasswordDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <atomic>
#include <optional>
#include <thread>

// Lets a FailureReason be stored in a QVariant, which test data columns need. It has to stand at
// global scope, before the type is used as a column.
Q_DECLARE_METATYPE(FailureReason)

namespace {

// Returns null when no box is up, so it can be polled with QTRY_VERIFY. Boxes that are closed but
// still among the window's children do not count. As it walks widgets, call it on the window's
// thread only.
QMessageBox* visibleBox(const QWidget& owner) {
    for (QMessageBox* box : owner.findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// A worker thread that shows one message; it is always let go and joined, also when a check
// fails half-way.
class MessageWorker {
public:
    // The thread starts in the constructor and gets its own copies of text and cause; the notifier
    // and the stop flag are references and must outlive the worker.
    MessageWorker(WindowNotifier& notifier, std::atomic<bool>& stop, const QString& text,
                  const FailureReason& cause = {})
        : m_notifier(notifier), m_stop(stop), m_thread([this, text, cause] {
              // Blocks until the message is answered or the worker is released, so `returned`
              // tells whether the worker is still held.
              m_notifier.showMessage(text, cause);
              returned = true;
          }) {}
    // The order matters: the flag and the release let a waiting showMessage() return, and only
    // then can join() finish. The flag stays true afterwards, so a test that goes on using the
    // notifier has to clear it.
    ~MessageWorker() {
        m_stop = true;
        m_notifier.releaseWaitingWorker();
        m_thread.join();
    }
    // Written by the worker and read by the test's thread, hence atomic.
    std::atomic<bool> returned{false};

private:
    WindowNotifier& m_notifier;
    std::atomic<bool>& m_stop;
    // Declared last, because members are initialised in this order and the thread uses the others
    // as soon as it starts.
    std::thread m_thread;
};

} // namespace

// In each test the test's thread plays the window's thread and has to keep handling events while a
// worker waits.
class WindowNotifierTest : public QObject {
    Q_OBJECT
private slots:
    void aWarningOwnedByTheWindowHoldsTheWorker_data();
    void aWarningOwnedByTheWindowHoldsTheWorker();
    void nothingIsShownOnceTheBatchIsEnding();
    void theWarningNamesWhatItIsAbout_data();
    void theWarningNamesWhatItIsAbout();
    void messagesFromSeveralThreadsComeOneBoxAtATime();
    void aPasswordIsAskedForAndGivenOnce_data();
    void aPasswordIsAskedForAndGivenOnce();
    void endingTheBatchLetsAPasswordQuestionGo();
    void aCauseComesUpOnceABatch();
};

namespace {

// Like visibleBox(), but for the password dialog: null until it is up and again once it is hidden.
PasswordDialog* visiblePasswordDialog(const QWidget& owner) {
    for (PasswordDialog* dialog : owner.findChildren<PasswordDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Compares the whole text, so a shortcut marker would have to be part of `text`. Returns null if
// no button matches.
QAbstractButton* buttonNamed(const QWidget& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// The worker waits while the user answers in a dialog owned by the window; the password comes
// back once, and the dialog keeps no copy of it.
void WindowNotifierTest::aPasswordIsAskedForAndGivenOnce_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("forAll");
    QTest::addColumn<bool>("answered");
    QTest::newRow("given for this document") << "确定" << false << true;
    QTest::newRow("given for all documents") << "确定" << true << true;
    // The box for all documents is ticked here on purpose: skipping must give no answer even so.
    QTest::newRow("skipped") << "跳过" << true << false;
}
void WindowNotifierTest::aPasswordIsAskedForAndGivenOnce() {
    QFETCH(QString, button);
    QFETCH(bool, forAll);
    QFETCH(bool, answered);
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    // Written by the worker before it sets `returned`, and read here only after `returned` is seen
    // true, so the two threads never touch it at the same time.
    std::optional<IConversionNotifier::PasswordAnswer> answer;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        answer = notifier.askPassword(QStringLiteral("/docs/机密.docx"));
        returned = true;
    });
    // Declared after the thread and so run before the thread is destroyed, also when a check
    // returns early. Destroying a std::thread that has not been joined would end the program.
    const auto joined = qScopeGuard([&] {
        stop = true;
        notifier.releaseWaitingWorker();
        worker.join();
    });
    QTRY_VERIFY(visiblePasswordDialog(owner) != nullptr);
    PasswordDialog* dialog = visiblePasswordDialog(owner);
    QCOMPARE(dialog->windowTitle(), DialogPrompter::caption());
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    // The request comes first and the document's path second; no other label may be in the dialog.
    QCOMPARE(texts, (QStringList{"请输入密码", "/docs/机密.docx"}));
    QLineEdit* entry = dialog->findChild<QLineEdit*>();
    QCOMPARE(entry->echoMode(), QLineEdit::Password);
    // Typed, then the Chinese from an input method.
    QTest::keyClicks(entry, QStringLiteral("s3cret "));
    entry->insert(QStringLiteral("密码"));
    QCheckBox* all = dialog->findChild<QCheckBox*>();
    QCOMPARE(all->text(), QStringLiteral("对所有文档使用此密码"));
    all->setChecked(forAll);
    // Filling in the fields must not let the worker go; only a button does.
    QVERIFY(!returned);
    QAbstractButton* chosen = buttonNamed(*dialog, button);
    QVERIFY(chosen != nullptr);
    // Becomes null when the dialog is destroyed. The plain pointer must not be used after the
    // click.
    const QPointer<PasswordDialog> watched(dialog);
    chosen->click();
    QTRY_VERIFY(returned);
    QCOMPARE(answer.has_value(), answered);
    if (answered) {
        // The blank before the Chinese has to survive, so the password is not trimmed.
        QCOMPARE(answer->password, QStringLiteral("s3cret 密码"));
        QCOMPARE(answer->forAllDocuments, forAll);
    }
    // Gone with what was typed into it.
    QTRY_VERIFY(watched.isNull());
}

// Ends the batch while the question is open: the worker must come back without an answer and the
// dialog must go away, with no button pressed.
void WindowNotifierTest::endingTheBatchLetsAPasswordQuestionGo() {
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    // Starts with a value, so that finding it empty later proves askPassword() returned no answer.
    std::optional<IConversionNotifier::PasswordAnswer> answer{{"not asked", false}};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        answer = notifier.askPassword(QStringLiteral("/docs/a.docx"));
        returned = true;
    });
    QTRY_VERIFY(visiblePasswordDialog(owner) != nullptr);
    // Set before the release, so that the worker finds the batch ending when it wakes.
    stop = true;
    notifier.releaseWaitingWorker();
    // No events are handled on this thread during join(), so the worker has to get away without
    // further help from the window.
    worker.join();
    QVERIFY(returned);
    QVERIFY(!answer.has_value());
    // The dialog goes only once events are handled again, so this is waited for.
    QTRY_VERIFY(visiblePasswordDialog(owner) == nullptr);
}

// A full disk fails every page that follows: the first page's box says so, and the batch
// never waits on another for the same cause, from the same thread or another.
void WindowNotifierTest::aCauseComesUpOnceABatch() {
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    // Starts the record of what has been shown afresh; a text shown after this is not shown again
    // until the next beginBatch().
    notifier.beginBatch();
    const QString full = QStringLiteral("缓存图像文件失败！");
    {
        MessageWorker first(notifier, stop, full);
        QTRY_VERIFY(visibleBox(owner));
        // Whether the second worker arrives before or after the click, one OK has to free both and
        // no second box may follow.
        MessageWorker second(notifier, stop, full);
        visibleBox(owner)->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(first.returned && second.returned);
        QTRY_VERIFY(!visibleBox(owner));
    }
    // From here on the messages are read from the script, with no box to click.
    PromptScript script;
    // The workers above left the flag set when they were destroyed, and with it set nothing would
    // be shown.
    stop = false;
    // As on a batch's thread: five more pages fail for the full disk, then Word cannot start.
    const auto fromAWorker = [&](const QStringList& texts) {
        // Waiting with QTRY_VERIFY keeps this thread handling events while the worker needs it;
        // join() comes only when the worker has finished.
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            for (const QString& text : texts)
                notifier.showMessage(text);
            returned = true;
        });
        QTRY_VERIFY(returned);
        worker.join();
    };
    // Six messages go in and one comes out: the five for the full disk were already covered by the
    // box answered above.
    fromAWorker(QStringList(5, full) + QStringList{QStringLiteral("无法启动Word服务器!")});
    QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("无法启动Word服务器!")});

    // The next batch is told again.
    notifier.beginBatch();
    fromAWorker({full});
    // The script keeps what it was shown earlier, so the list now holds both texts.
    QCOMPARE(script.shownTexts(), (QStringList{QStringLiteral("无法启动Word服务器!"), full}));
}

// Pages are written by several threads at once; their boxes must not pile up on the window.
void WindowNotifierTest::messagesFromSeveralThreadsComeOneBoxAtATime() {
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    // The two texts differ, because a repeated one would be shown only once and there would be no
    // second box to wait for.
    MessageWorker first(notifier, stop, QStringLiteral("缓存图像文件失败！"));
    MessageWorker second(notifier, stop, QStringLiteral("无法启动Word服务器!"));
    // Counts all visible boxes, where visibleBox() would hide a second one by returning the first.
    const auto visibleBoxes = [&owner] {
        int count = 0;
        for (QMessageBox* box : owner.findChildren<QMessageBox*>())
            count += box->isVisible() ? 1 : 0;
        return count;
    };
    // Each round expects one box and as many returned workers as boxes answered so far: none in
    // the first round, one in the second.
    for (int answered = 0; answered < 2; ++answered) {
        QTRY_COMPARE(visibleBoxes(), 1);
        // Gives a second box time to come up, so the repeated count would notice it.
        QTest::qWait(50);
        QCOMPARE(visibleBoxes(), 1);
        QCOMPARE(int(first.returned) + int(second.returned), answered);
        visibleBox(owner)->button(QMessageBox::Ok)->click();
    }
    QTRY_VERIFY(first.returned && second.returned);
    QTRY_COMPARE(visibleBoxes(), 0);
}

void WindowNotifierTest::aWarningOwnedByTheWindowHoldsTheWorker_data() {
    QTest::addColumn<bool>("endTheBatch");
    QTest::newRow("the user presses OK") << false;
    QTest::newRow("the program ends the batch") << true;
}

// The box is checked while the worker is held, then the worker is let go in one of two ways. In
// both the worker has to return and the box has to disappear.
void WindowNotifierTest::aWarningOwnedByTheWindowHoldsTheWorker() {
    QFETCH(bool, endTheBatch);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    const QString text = QStringLiteral("缓存图像文件失败！");
    MessageWorker worker(notifier, stop, text);

    QTRY_VERIFY(visibleBox(owner));
    QMessageBox* box = visibleBox(owner);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->windowTitle(), QCoreApplication::applicationName());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    // OK is the only button, so there is nothing to decide.
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box->windowModality() != Qt::NonModal);
    // The window's thread is free while the box is up; only the worker waits.
    QTest::qWait(50);
    QVERIFY(!worker.returned);

    if (endTheBatch) {
        // The same two steps as in the worker's destructor, done here so that their effect can be
        // checked while the worker still exists.
        stop = true;
        notifier.releaseWaitingWorker();
    } else {
        box->button(QMessageBox::Ok)->click();
    }
    QTRY_VERIFY(worker.returned);
    QTRY_VERIFY(!visibleBox(owner));
}

void WindowNotifierTest::nothingIsShownOnceTheBatchIsEnding() {
    QWidget owner;
    owner.show();
    // Already true before the call, as when a message arrives after the batch was told to end.
    std::atomic<bool> stop{true};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    // Called here, on the window's own thread: were it to wait for a box, it would never return.
    notifier.showMessage(QStringLiteral("无法启动Word服务器!"));
    // Had a box been queued for later, it would appear now, before the check.
    QCoreApplication::processEvents();
    QVERIFY(!visibleBox(owner));
}

namespace {

// A server that a signal ended while it started for `document`.
FailureReason serverStopped(const QString& document, int signal) {
    // The signal goes into `number`, from which the message takes its name: SIGKILL is expected to
    // appear as 已杀死，SIGKILL.
    FailureReason reason = FailureReason::because(FailureKind::CannotStartServer,
                                                  FailureCause::ServerEndedWhileStarting);
    reason.subject = document;
    reason.number = signal;
    return reason;
}

} // namespace

// Each row gives a message, its cause and the detail expected under it. The signal row expects two
// lines, one for the document and one for the reason.
void WindowNotifierTest::theWarningNamesWhatItIsAbout_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<FailureReason>("cause");
    QTest::addColumn<QString>("detail");
    // EACCES must come out as 权限不够, after the path of the picture.
    QTest::newRow("a picture that could not be written")
        << QStringLiteral("缓存图像文件失败！")
        << FailureReason::ofSystemError(FailureKind::CannotWritePicture,
                                        QStringLiteral("/out/季度 报告/3.png"), EACCES)
        << QStringLiteral("无法写入图片 /out/季度 报告/3.png：权限不够");
    QTest::newRow("a server that could not be started for a document")
        << QStringLiteral("无法启动Word服务器!")
        << serverStopped(QStringLiteral("/docs/季度 报告.docx"), SIGKILL)
        << QStringLiteral(
               "文档：/docs/季度 报告.docx\n原因：Word服务器意外停止（已杀死，SIGKILL）");
    // The text passed as third argument must not appear; only the document is named.
    QTest::newRow("a document and no known reason")
        << QStringLiteral("无法启动Word服务器!")
        << FailureReason::of(FailureKind::CannotStartServer, QStringLiteral("/docs/a.docx"),
                             QStringLiteral("something LibreOffice said"))
        << QStringLiteral("文档：/docs/a.docx");
    // An empty cause gives an empty detail, so the message stands alone.
    QTest::newRow("nothing more known")
        << QStringLiteral("缓存图像文件失败！") << FailureReason{} << QString();
}

// The message keeps its own text and icon; what it is about goes under it, in the box and in
// what a test script is shown.
void WindowNotifierTest::theWarningNamesWhatItIsAbout() {
    QFETCH(QString, text);
    QFETCH(FailureReason, cause);
    QFETCH(QString, detail);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, window_test::scriptedPrompts(), stop);
    {
        // The first pass uses a real box. The inner scope destroys the worker before the second
        // pass starts.
        MessageWorker worker(notifier, stop, text, cause);
        QTRY_VERIFY(visibleBox(owner));
        QMessageBox* box = visibleBox(owner);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->informativeText(), detail);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        // The box is wide enough for each line of what it is about, a document's path included.
        if (const auto* about =
                box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            QCOMPARE(about->contentsRect().height() / QFontMetrics(about->font()).lineSpacing(),
                     detail.count(u'\n') + 1);
        // Clicked only after everything has been read from the box, since this closes it.
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(worker.returned);
    }

    PromptScript script;
    // The first worker's destructor set the flag, so it has to be cleared for the second message
    // to be shown.
    stop = false;
    // Without a new batch the same text would count as already shown and the script would stay
    // empty.
    notifier.beginBatch();
    MessageWorker worker(notifier, stop, text, cause);
    QTRY_VERIFY(worker.returned);
    // Checked before first(), which needs a list that is not empty.
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().text, text);
    QCOMPARE(script.shown().first().detail, detail);
}

QTEST_MAIN(WindowNotifierTest)
#include "tst_window_notifier.moc"
