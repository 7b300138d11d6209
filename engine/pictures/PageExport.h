#pragma once

#include "common/FailureReason.h"
#include "engine/pictures/EncoderChoices.h"
#include "engine/pictures/OpenFolder.h"
#include "engine/pictures/PictureScale.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class IConversionNotifier;

// One page on its way from Word to a picture file.
struct PageJob {
    std::int32_t pageNumber = 0;
    QByteArray pdfBytes; // the page as a one-page PDF; empty when Word gave no byte array
    QSize size;          // the picture size, turned to the page's own orientation when drawn
    // When not the fixed canvas, the page gets a picture of its own size at this scale instead
    // of `size`.
    PictureScale scale;
    QString fileName; // where the picture goes
    // When set, the picture goes into this folder under fileName's last component, and
    // fileName only names it in messages.
    std::shared_ptr<const OpenFolder> folder;
    int quality = -1; // JPEG quality, -1 for the encoder's default
    EncoderChoices encoding;
    // The document's pages, for telling progress: a page may be written before Word is through
    // with the document.
    std::int32_t pageCount = 0;
};

// Draws the page onto a white picture of its size, in the page's own orientation and shape, and
// writes it. A page whose bits are not a PDF, or that cannot be drawn at its size, is still
// written white, and fails its document. A page whose picture would be larger than its format or
// the program allows (PictureLimits) is refused before it is drawn: no picture, and the document
// fails. A picture that cannot be written is told to the user ("缓存图像文件失败！") once.
FailureReason exportPage(const PageJob& job, IConversionNotifier& notifier);

// Whether the page's picture is on disk after exportPage gave `failure`: a page that could not
// be drawn is still written, white.
inline bool pictureWritten(const FailureReason& failure) {
    return !failure.isFailure() || failure.kind == FailureKind::PageNotDrawn;
}
