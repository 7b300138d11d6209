#include "PageExport.h"

#include "ConversionNotifier.h"
#include "EngineMessages.h"
#include "PageRenderer.h"
#include "PictureWriter.h"

FailureReason exportPage(const PageJob& job, IConversionNotifier& notifier) {
    bool drawn = false;
    const QImage picture = renderPageInItsShape(job.pdfBytes, job.size, &drawn);
    const Result<> written = job.folder
                                 ? writePicture(picture, *job.folder, job.fileName, job.quality)
                                 : writePicture(picture, job.fileName, job.quality);
    if (!written) {
        notifier.showMessage(engine_messages::cannotSavePicture(), written.error());
        return written.error();
    }
    if (!drawn)
        return FailureReason::of(FailureKind::PageNotDrawn, job.fileName, {}, job.pageNumber);
    return {};
}
