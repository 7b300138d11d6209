#include "PageExport.h"

#include "ConversionNotifier.h"
#include "EngineMessages.h"
#include "PagePointSize.h"
#include "PageRenderer.h"
#include "PictureLimits.h"
#include "PictureWriter.h"

#include <QFileInfo>

namespace {

// A page at a scale of its own size; one that is no PDF is measured as A4 and drawn white.
QImage drawAtScale(const PageJob& job, bool& drawn, FailureReason& refused) {
    constexpr QSizeF a4Points(595.276, 841.89);
    QSizeF points = pagePointSize(job.pdfBytes);
    if (points.isEmpty())
        points = a4Points;
    const QSize size = scaledPageSize(job.scale, points);
    const QString why = whyPictureCannotBeMade(size, QFileInfo(job.fileName).suffix().toLower());
    if (!why.isEmpty()) {
        refused = FailureReason::of(FailureKind::CannotWritePicture, job.fileName, why);
        return {};
    }
    QImage picture = renderPagePicture(job.pdfBytes, size, &drawn);
    if (const int dotsPerMeter = scaledDotsPerMeter(job.scale); dotsPerMeter > 0) {
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
    }
    return picture;
}

} // namespace

FailureReason exportPage(const PageJob& job, IConversionNotifier& notifier) {
    bool drawn = false;
    FailureReason refused;
    const QImage picture = job.scale.isFixedCanvas()
                               ? renderPageInItsShape(job.pdfBytes, job.size, &drawn)
                               : drawAtScale(job, drawn, refused);
    if (refused.isFailure())
        return refused;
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
