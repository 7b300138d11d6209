#include "engine/pictures/PageRenderer.h"

#include "engine/pictures/PageFit.h"
#include "engine/pictures/PageOverWhite.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <utility>

namespace {

QImage whitePicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    if (!picture.isNull())
        picture.fill(Qt::white);
    return picture;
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

// The page as Qt PDF draws it, ARGB32 on transparent; a null image when it could not be drawn at
// that size.
QImage pageOnTransparent(OnePagePdf& pdf, QSize size) {
    QImage page = pdf.renderOnTransparent(size);
    if (page.size() != size)
        return {};
    if (page.format() != QImage::Format_ARGB32)
        page.convertTo(QImage::Format_ARGB32);
    return page;
}

QImage pictureOverWhite(OnePagePdf& pdf, QSize size, bool* drawn) {
    // Qt PDF offers no way to draw onto a picture that is already white.
    QImage page = pageOnTransparent(pdf, size);
    if (drawn)
        *drawn = !page.isNull();
    return page.isNull() ? whitePicture(size) : laidOverWhite(std::move(page));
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
    // Laid over white only as the picture's rows are made: one pass over the page instead of two.
    QImage page = pageOnTransparent(pdf, area.size());
    if (drawn)
        *drawn = !page.isNull();
    return {std::move(page), pictureSize, area};
}

QImage renderPageInItsShape(const QByteArray& pdfBytes, QSize size, bool* drawn) {
    return pictureOf(placePageInItsShape(pdfBytes, size, drawn));
}
