/*
 * Sizes and draws a page in one of two ways: on a fixed canvas, or at a scale of the page's own
 * size. The size from pagePictureSize goes to drawPagePicture with the same scale, so that both
 * take the same branch.
 */
#include "engine/pictures/PageDrawing.h"

#include "engine/pictures/PageFit.h"
#include "engine/pictures/PagePointSize.h"
#include "engine/pictures/PageRenderer.h"

QSize pagePictureSize(const QByteArray& pdfBytes, QSize canvas, const PictureScale& scale) {
    const QSizeF points = pagePointSize(pdfBytes);
    if (scale.isFixedCanvas())
        return sizeInPageOrientation(canvas, points);
    // 210 by 297 mm at 72 points an inch.
    constexpr QSizeF a4Points(595.276, 841.89);
    return scaledPageSize(scale, points.isEmpty() ? a4Points : points);
}

QImage drawPagePicture(const QByteArray& pdfBytes, QSize pictureSize, const PictureScale& scale,
                       bool* drawn) {
    if (scale.isFixedCanvas())
        return renderPageInItsShape(pdfBytes, pictureSize, drawn);
    QImage picture = renderPagePicture(pdfBytes, pictureSize, drawn);
    if (const int dotsPerMeter = scaledDotsPerMeter(scale); dotsPerMeter > 0) {
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
    }
    return picture;
}
