// The engine's messages as the window shows them, and how the worker waits for them.
#include "WindowNotifier.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <thread>

namespace {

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
    MessageWorker(WindowNotifier& notifier, std::atomic<bool>& stop, const QString& text)
        : m_notifier(notifier), m_stop(stop), m_thread([this, text] {
              m_notifier.showMessage(text);
              returned = true;
          }) {}
    ~MessageWorker() {
        m_stop = true;
        m_notifier.releaseWaitingWorker();
        m_thread.join();
    }
    std::atomic<bool> returned{false};

private:
    WindowNotifier& m_notifier;
    std::atomic<bool>& m_stop;
    std::thread m_thread;
};

} // namespace

class WindowNotifierTest : public QObject {
    Q_OBJECT
private slots:
    void aWarningOwnedByTheWindowHoldsTheWorker_data();
    void aWarningOwnedByTheWindowHoldsTheWorker();
    void nothingIsShownOnceTheBatchIsEnding();
};

void WindowNotifierTest::aWarningOwnedByTheWindowHoldsTheWorker_data() {
    QTest::addColumn<bool>("endTheBatch");
    QTest::newRow("the user presses OK") << false;
    QTest::newRow("the program ends the batch") << true;
}

void WindowNotifierTest::aWarningOwnedByTheWindowHoldsTheWorker() {
    QFETCH(bool, endTheBatch);

    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::atomic<bool> stop{false};
    WindowNotifier notifier(&owner, stop);
    const QString text = QStringLiteral("缓存图像文件失败！");
    MessageWorker worker(notifier, stop, text);

    QTRY_VERIFY(visibleBox(owner));
    QMessageBox* box = visibleBox(owner);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->windowTitle(), QCoreApplication::applicationName());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box->windowModality() != Qt::NonModal);
    // The window's thread is free while the box is up; only the worker waits.
    QTest::qWait(50);
    QVERIFY(!worker.returned);

    if (endTheBatch) {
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
    std::atomic<bool> stop{true};
    WindowNotifier notifier(&owner, stop);
    // Called here, on the window's own thread: were it to wait for a box, it would never return.
    notifier.showMessage(QStringLiteral("无法启动Word服务器!"));
    QCoreApplication::processEvents();
    QVERIFY(!visibleBox(owner));
}

QTEST_MAIN(WindowNotifierTest)
#include "tst_window_notifier.moc"
