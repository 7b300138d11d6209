#include "PageRenderer.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

namespace {

QImage whitePicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    if (!picture.isNull())
        picture.fill(Qt::white);
    return picture;
}

// Lays a non-premultiplied ARGB page over white in place and makes it an RGB32 picture. A
// painter would do the same, but through a slow conversion that costs as much as drawing the
// page; and working in place needs no second picture of the full size.
QImage overWhite(QImage page) {
    const int width = page.width();
    for (int y = 0; y < page.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb colour = pixel[x];
            const unsigned alpha = qAlpha(colour);
            if (alpha == 255)
                continue;
            const unsigned white = 255 * (255 - alpha) + 127;
            pixel[x] = qRgb(static_cast<int>((qRed(colour) * alpha + white) / 255),
                            static_cast<int>((qGreen(colour) * alpha + white) / 255),
                            static_cast<int>((qBlue(colour) * alpha + white) / 255));
        }
    }
    page.reinterpretAsFormat(QImage::Format_RGB32);
    return page;
}

} // namespace

QImage renderPagePicture(const QByteArray& pdfBytes, QSize size, bool* drawn) {
    if (drawn)
        *drawn = false;
    if (pdfBytes.isEmpty())
        return whitePicture(size);

    QBuffer buffer;
    buffer.setData(pdfBytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return whitePicture(size);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return whitePicture(size);

    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    // The page comes back on a transparent background: it has to be laid over white, or
    // formats without alpha (JPEG, BMP) would show the page on black.
    QImage page = document.render(0, size, options);
    if (page.size() != size)
        return whitePicture(size);
    if (page.format() != QImage::Format_ARGB32)
        page.convertTo(QImage::Format_ARGB32);
    if (drawn)
        *drawn = true;
    return overWhite(std::move(page));
}
