/*
 * Runs a batch on its worker thread. One session serves the rows of the job list in turn, and each
 * outcome is queued to the main window as an event. The stop flag is read here before each row and
 * is also handed to the session, so setting it leaves the remaining rows unstarted.
 */
#include "ConvertThread.h"

#include "ConversionRequest.h"
#include "ConvertProgress.h"
#include "DocumentOutput.h"
#include "WordSession.h"

#include <QCoreApplication>

namespace {

void post(QObject* mainWindow, std::intptr_t wParam, std::intptr_t lParam) {
    // Qt's event queue takes ownership of the event and delivers it in the window's own thread.
    if (mainWindow)
        QCoreApplication::postEvent(mainWindow, new ConvertProgressEvent(wParam, lParam));
}

bool stopRequested(const ConvertThreadContext& context) {
    return context.stopRequested && context.stopRequested->load();
}

} // namespace

std::uint32_t ConvertThreadProc(ConvertThreadContext* parameter) {
    const ConvertThreadContext& context = *parameter;
    {
        CWordSession session(*context.notifier, context.stopRequested);
        const qsizetype count = g_jobFiles.size();
        for (qsizetype row = 0; row < count && !stopRequested(context); ++row) {
            const QString documentPath = g_jobFiles.value(row);
            const bool converted = convertBatchDocument(session, documentPath, g_outputDir,
                                                        g_imageFormat, g_imageSize);
            post(context.mainWindow, row, converted ? kDocumentConverted : kDocumentFailed);
        }
        // An exception leaving the callback would skip the end notice below, so it is dropped.
        try {
            if (context.batchEnded)
                context.batchEnded();
        } catch (...) {
        }
        post(context.mainWindow, kBatchEnded, 0);
    }
    return 0;
}
