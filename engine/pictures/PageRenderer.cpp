#include "engine/pictures/PageRenderer.h"

#include "engine/pictures/PageFit.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

QImage whitePicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    if (!picture.isNull())
        picture.fill(Qt::white);
    return picture;
}

// A non-premultiplied pixel laid over white, each channel rounded to nearest.
QRgb pixelOverWhite(QRgb colour) {
    const unsigned alpha = qAlpha(colour);
    if (alpha == 0)
        return qRgb(255, 255, 255);
    if (alpha == 255)
        return colour;
    const unsigned white = 255 * (255 - alpha) + 127;
    return qRgb(static_cast<int>((qRed(colour) * alpha + white) / 255),
                static_cast<int>((qGreen(colour) * alpha + white) / 255),
                static_cast<int>((qBlue(colour) * alpha + white) / 255));
}

// Lays a non-premultiplied ARGB page over white in place and makes it an RGB32 picture. A
// painter would do the same, but through a slow conversion that costs as much as drawing the
// page; and working in place needs no second picture of the full size. Most of a page is blank
// paper (fully transparent) or solid ink (opaque), so four pixels at a time are first checked for
// either: that makes this pass about four times faster than blending every pixel.
QImage overWhite(QImage page) {
    constexpr std::uint64_t alphaBits = 0xff000000ff000000u;
    constexpr int block = 4;
    const int width = page.width();
    for (int y = 0; y < page.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(page.scanLine(y));
        int x = 0;
        for (; x + block <= width; x += block) {
            std::uint64_t pair[2];
            std::memcpy(pair, pixel + x, sizeof pair);
            if (((pair[0] | pair[1]) & alphaBits) == 0) {
                std::memset(pixel + x, 0xff, sizeof pair);
                continue;
            }
            if ((pair[0] & pair[1] & alphaBits) == alphaBits)
                continue;
            for (int i = x; i < x + block; ++i)
                pixel[i] = pixelOverWhite(pixel[i]);
        }
        for (; x < width; ++x)
            pixel[x] = pixelOverWhite(pixel[x]);
    }
    page.reinterpretAsFormat(QImage::Format_RGB32);
    return page;
}

// A page handed over as a one-page PDF, loaded once to be measured and drawn.
class OnePagePdf {
public:
    explicit OnePagePdf(const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        m_buffer.setData(bytes);
        if (m_buffer.open(QIODevice::ReadOnly))
            m_document.load(&m_buffer);
    }
    bool ready() const {
        return m_document.status() == QPdfDocument::Status::Ready && m_document.pageCount() > 0;
    }
    // The page as it is shown, its rotation taken into account.
    QSizeF pointSize() const { return ready() ? m_document.pagePointSize(0) : QSizeF(); }
    QImage renderOnTransparent(QSize size) {
        if (!ready())
            return {};
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        return m_document.render(0, size, options);
    }

private:
    QBuffer m_buffer;
    QPdfDocument m_document;
};

QImage pictureOverWhite(OnePagePdf& pdf, QSize size, bool* drawn) {
    if (drawn)
        *drawn = false;
    // The page comes back on a transparent background: it has to be laid over white, or
    // formats without alpha (JPEG, BMP) would show the page on black. Qt PDF offers no way to
    // draw onto a picture that is already white.
    QImage page = pdf.renderOnTransparent(size);
    if (page.size() != size)
        return whitePicture(size);
    if (page.format() != QImage::Format_ARGB32)
        page.convertTo(QImage::Format_ARGB32);
    if (drawn)
        *drawn = true;
    return overWhite(std::move(page));
}

} // namespace

QImage renderPageOnTransparent(const QByteArray& pdfBytes, QSize size) {
    OnePagePdf pdf(pdfBytes);
    return pdf.renderOnTransparent(size);
}

QImage renderPagePicture(const QByteArray& pdfBytes, QSize size, bool* drawn) {
    OnePagePdf pdf(pdfBytes);
    return pictureOverWhite(pdf, size, drawn);
}

PlacedPage placePageInItsShape(const QByteArray& pdfBytes, QSize size, bool* drawn) {
    OnePagePdf pdf(pdfBytes);
    const QSizeF pageSize = pdf.pointSize();
    const QSize pictureSize = sizeInPageOrientation(size, pageSize);
    const QRect area = pageAreaInPicture(pictureSize, pageSize);
    bool pageDrawn = false;
    QImage page = pictureOverWhite(pdf, area.size(), &pageDrawn);
    if (drawn)
        *drawn = pageDrawn;
    return {pageDrawn ? std::move(page) : QImage(), pictureSize, area};
}

QImage renderPageInItsShape(const QByteArray& pdfBytes, QSize size, bool* drawn) {
    return pictureOf(placePageInItsShape(pdfBytes, size, drawn));
}
