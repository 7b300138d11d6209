/*
 * Turns one page job into a picture file and reports the outcome. On the fixed canvas the placed
 * page goes straight to the writer; at another scale its size is worked out and checked before the
 * page is drawn. A write error is both shown through the notifier and returned, while a refused
 * size is only returned.
 */
#include "engine/pictures/PageExport.h"

#include "engine/batch/ConversionNotifier.h"
#include "engine/batch/EngineMessages.h"
#include "engine/pictures/PageDrawing.h"
#include "engine/pictures/PageRenderer.h"
#include "engine/pictures/PictureLimits.h"
#include "engine/pictures/PictureWriter.h"

#include <QFileInfo>

#include <utility>

FailureReason exportPage(const PageJob& job, IConversionNotifier& notifier) {
    bool drawn = false;
    // A placed page is handed over, not copied: a format that needs the whole picture makes it
    // from the page itself.
    const auto write = [&job](auto&& picture) {
        using Picture = decltype(picture);
        return job.folder ? writePicture(std::forward<Picture>(picture), *job.folder, job.fileName,
                                         job.quality, job.encoding)
                          : writePicture(std::forward<Picture>(picture), job.fileName, job.quality,
                                         job.encoding);
    };
    Result<> written;
    if (job.scale.isFixedCanvas()) {
        written = write(placePageInItsShape(job.pdfBytes, job.size, &drawn));
    } else {
        const QSize size = pagePictureSize(job.pdfBytes, job.size, job.scale);
        FailureReason refused =
            whyPictureCannotBeMade(size, QFileInfo(job.fileName).suffix().toLower(), job.fileName);
        if (refused.isFailure())
            return refused;
        written = write(drawPagePicture(job.pdfBytes, size, job.scale, &drawn));
    }
    if (!written) {
        notifier.showMessage(engine_messages::cannotSavePicture(), written.error());
        return written.error();
    }
    // Checked after the write, so a write error takes precedence and PageNotDrawn implies that the
    // white picture was written, which pictureWritten relies on.
    if (!drawn)
        return FailureReason::of(FailureKind::PageNotDrawn, job.fileName, {}, job.pageNumber);
    return {};
}
