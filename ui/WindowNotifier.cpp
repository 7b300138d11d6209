#include "ui/WindowNotifier.h"

#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

namespace {

// What a box is about, under its text. A failed start of Word names the document it was for
// (the box's own text already says that Word could not start), then why, when that is known.
QString aboutText(const FailureReason& cause) {
    if (cause.kind != FailureKind::CannotStartServer || cause.subject.isEmpty())
        return cause.chinese();
    QString text = QStringLiteral("文档：%1").arg(cause.subject);
    const QString why = cause.whyInChinese();
    if (!why.isEmpty())
        text += QStringLiteral("\n原因：%1").arg(why);
    return text;
}

} // namespace

WindowNotifier::WindowNotifier(QWidget* owner, Prompter& prompter,
                               const std::atomic<bool>& stopRequested)
    : m_owner(owner), m_prompter(prompter), m_stopRequested(stopRequested) {}

// A box still up belongs to the owner and may outlive this object; its closing must not
// reach back here.
WindowNotifier::~WindowNotifier() {
    if (m_box)
        QObject::disconnect(m_box, &QDialog::finished, nullptr, nullptr);
    if (m_passwordDialog)
        QObject::disconnect(m_passwordDialog, &QDialog::finished, nullptr, nullptr);
}

void WindowNotifier::beginBatch() {
    const std::lock_guard oneBox(m_oneBoxAtATime);
    m_shownThisBatch.clear();
}

void WindowNotifier::showMessage(const QString& text, const FailureReason& cause) {
    // Pages are written by several threads: their messages come one box after the other.
    const std::lock_guard oneBox(m_oneBoxAtATime);
    if (m_stopRequested || m_shownThisBatch.contains(text))
        return;
    m_shownThisBatch.insert(text);
    // The message's own text stays as it is; what it is about goes under it.
    const QString detail = aboutText(cause);
    std::unique_lock lock(m_mutex);
    const quint64 message = ++m_lastMessage;
    // Queued, so the box comes up in the window's own event loop; should this object go away
    // first, the call is dropped and the worker has been let go by then.
    QMetaObject::invokeMethod(
        this, [this, text, detail, message] { showBox(text, detail, message); },
        Qt::QueuedConnection);
    m_dismissed.wait(lock, [&] { return m_lastDismissed >= message || m_stopRequested; });
}

std::optional<IConversionNotifier::PasswordAnswer>
WindowNotifier::askPassword(const QString& documentPath) {
    const std::lock_guard oneBox(m_oneBoxAtATime);
    if (m_stopRequested)
        return std::nullopt;
    // Shared with the dialog, which may outlive this wait when the batch is stopped.
    auto answer = std::make_shared<std::optional<PasswordAnswer>>();
    std::unique_lock lock(m_mutex);
    const quint64 message = ++m_lastMessage;
    QMetaObject::invokeMethod(
        this,
        [this, documentPath, message, answer] {
            showPasswordDialog(documentPath, message, answer);
        },
        Qt::QueuedConnection);
    m_dismissed.wait(lock, [&] { return m_lastDismissed >= message || m_stopRequested; });
    if (m_stopRequested)
        return std::nullopt;
    return std::move(*answer);
}

void WindowNotifier::showPasswordDialog(const QString& documentPath, quint64 message,
                                        std::shared_ptr<std::optional<PasswordAnswer>> answer) {
    if (m_stopRequested) {
        dismiss(message);
        return;
    }
    m_passwordDialog = m_prompter.askPasswordWithoutWaiting(
        m_owner, documentPath, [this, message, answer](std::optional<PasswordAnswer> given) {
            {
                std::lock_guard lock(m_mutex);
                *answer = std::move(given);
            }
            dismiss(message);
        });
}

void WindowNotifier::showBox(const QString& text, const QString& detail, quint64 message) {
    if (m_stopRequested) {
        dismiss(message);
        return;
    }
    m_box = m_prompter.warningWithoutWaiting(m_owner, text, detail,
                                             [this, message] { dismiss(message); });
}

void WindowNotifier::dismiss(quint64 message) {
    {
        std::lock_guard lock(m_mutex);
        m_lastDismissed = std::max(m_lastDismissed, message);
    }
    m_dismissed.notify_all();
}

void WindowNotifier::releaseWaitingWorker() {
    {
        // Taking the lock orders the stop before the worker's next look at it, so the wake-up
        // cannot slip in between its test and its wait.
        std::lock_guard lock(m_mutex);
    }
    m_dismissed.notify_all();
    if (m_box)
        m_box->close();
    if (m_passwordDialog)
        m_passwordDialog->close();
}
