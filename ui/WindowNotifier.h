#pragma once

#include "engine/batch/ConversionNotifier.h"
#include "ui/Prompter.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QDialog;
class QMessageBox;
class QWidget;

// Shows the engine's messages as warning boxes owned by the main window, with what each is
// about (the picture, the system's error) under its text, and holds the worker until the user
// has closed the box. Each text comes up once a batch: the same cause again (the next page on
// a full disk) is not shown, as the document's row says why it failed and the batch's summary
// lists it, so a batch left running never waits on a second box for one cause. The window's
// thread never blocks for it: the box is shown from that thread's event loop, and ending the
// batch lets a waiting worker go at once, so a worker waiting for a box and a window waiting
// for the worker cannot hold each other up.
class WindowNotifier : public QObject, public IConversionNotifier {
    Q_OBJECT
public:
    // `stopRequested` belongs to the batch: once it is set, messages are no longer shown.
    // The boxes come up through `prompter`.
    WindowNotifier(QWidget* owner, Prompter& prompter, const std::atomic<bool>& stopRequested);
    ~WindowNotifier() override;

    // Called on the window's thread before a batch's worker starts: every text may come up once.
    void beginBatch();

    // Called on the worker's thread.
    void showMessage(const QString& text, const FailureReason& cause = {}) override;
    // Called on the worker's thread: asks in a dialog owned by the window, one question or box
    // at a time, and holds the worker until it is answered. Nothing once the batch is stopped.
    std::optional<PasswordAnswer> askPassword(const QString& documentPath) override;

    // Called on the window's thread after the stop has been requested: a waiting worker goes on
    // and a box that is up is closed.
    void releaseWaitingWorker();

private:
    void showBox(const QString& text, const QString& detail, quint64 message);
    void dismiss(quint64 message);
    void showPasswordDialog(const QString& documentPath, quint64 message,
                            std::shared_ptr<std::optional<PasswordAnswer>> answer);

    QWidget* m_owner;
    Prompter& m_prompter;
    const std::atomic<bool>& m_stopRequested;
    std::mutex m_oneBoxAtATime;     // held by a calling thread while its box is up
    QSet<QString> m_shownThisBatch; // guarded by m_oneBoxAtATime
    std::mutex m_mutex;
    std::condition_variable m_dismissed;
    quint64 m_lastMessage = 0;          // numbers the messages; guarded by m_mutex
    quint64 m_lastDismissed = 0;        // guarded by m_mutex
    QPointer<QMessageBox> m_box;        // window's thread only
    QPointer<QDialog> m_passwordDialog; // window's thread only
};
