#include "engine/batch/ConvertThread.h"

#include "engine/batch/BatchRunner.h"
#include "engine/batch/ConversionRequest.h"
#include "engine/batch/ConvertProgress.h"
#include "engine/batch/ExceptionFailure.h"

#include <QCoreApplication>
#include <QList>

#include <mutex>

namespace {

void post(QObject* mainWindow, std::intptr_t wParam, std::intptr_t lParam,
          FailureReason reason = {}, std::int32_t pages = 0, QString folder = {}) {
    if (mainWindow)
        QCoreApplication::postEvent(
            mainWindow,
            new ConvertProgressEvent(wParam, lParam, std::move(reason), pages, std::move(folder)));
}

// Turns the batch's reports into the window's notices; messages go to the window's notifier.
class WindowNotices : public IBatchObserver {
public:
    WindowNotices(QObject* mainWindow, IConversionNotifier* notifier, qsizetype documents)
        : m_mainWindow(mainWindow), m_notifier(notifier), m_told(documents, false) {}

    void showMessage(const QString& text, const FailureReason& cause) override {
        if (m_notifier)
            m_notifier->showMessage(text, cause);
    }
    std::optional<PasswordAnswer> askPassword(const QString& documentPath) override {
        return m_notifier ? m_notifier->askPassword(documentPath) : std::nullopt;
    }
    void pageWritten(int index, std::int32_t page, std::int32_t count) override {
        if (m_mainWindow)
            QCoreApplication::postEvent(m_mainWindow, new PageWrittenEvent(index, page, count));
    }
    void documentDone(int index, const DocumentOutcome& outcome) override {
        {
            std::lock_guard lock(m_mutex);
            if (index >= 0 && index < m_told.size())
                m_told[index] = true;
        }
        post(m_mainWindow, index, outcome.converted ? kDocumentConverted : kDocumentFailed,
             outcome.converted ? FailureReason() : outcome.reason, outcome.pages, outcome.folder);
    }

    // The batch itself failed: every document it had not told of fails with `reason`, so that
    // none reads as waiting or done.
    void failUntold(const FailureReason& reason) {
        QList<bool> told;
        {
            std::lock_guard lock(m_mutex);
            told = m_told;
        }
        for (qsizetype index = 0; index < told.size(); ++index)
            if (!told[index])
                post(m_mainWindow, index, kDocumentFailed, reason);
    }

private:
    QObject* m_mainWindow;
    IConversionNotifier* m_notifier;
    std::mutex m_mutex; // documents are told from several threads
    QList<bool> m_told;
};

} // namespace

std::uint32_t ConvertThreadProc(ConvertThreadContext* parameter) {
    const ConvertThreadContext& context = *parameter;
    static const std::atomic<bool> neverStop{false};
    BatchRequest request;
    // The request is read once here: the batch keeps its own copy.
    request.documents = g_jobFiles;
    request.outputDir = g_outputDir;
    request.imageFormat = g_imageFormat;
    request.imageSize = g_imageSize;
    if (g_longPicture)
        request.layout.kind = PageLayout::Kind::Long;
    request.markup = g_markup;
    request.officeJobs = context.officeJobs;
    request.drawingThreads = context.drawingThreads;
    request.tessalyVersion = context.tessalyVersion;
    request.libreOfficeVersion = context.libreOfficeVersion;
    request.reportInListOrder = true;
    WindowNotices notices(context.mainWindow, context.notifier, request.documents.size());
    try {
        runBatch(request, notices, context.stopRequested ? *context.stopRequested : neverStop);
    } catch (...) {
        // The window gives its controls back only on the end notice: it must come, and what
        // ended the batch is said on the documents it left.
        notices.failUntold(failureOfCurrentException());
    }
    try {
        if (context.batchEnded)
            context.batchEnded();
    } catch (...) {
    }
    post(context.mainWindow, kBatchEnded, 0);
    return 0;
}
