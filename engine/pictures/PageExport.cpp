#include "PageExport.h"

#include "ConversionNotifier.h"
#include "EngineMessages.h"
#include "PageRenderer.h"
#include "PictureWriter.h"

FailureReason exportPage(const PageJob& job, IConversionNotifier& notifier) {
    bool drawn = false;
    const QImage picture = renderPagePicture(job.pdfBytes, job.size, &drawn);
    const FailureReason written =
        job.folder ? writePicture(picture, *job.folder, job.fileName, job.quality)
                   : writePicture(picture, job.fileName, job.quality);
    if (written.isFailure()) {
        notifier.showMessage(engine_messages::cannotSavePicture(), written);
        return written;
    }
    if (!drawn)
        return FailureReason::of(FailureKind::PageNotDrawn, job.fileName, {}, job.pageNumber);
    return {};
}
