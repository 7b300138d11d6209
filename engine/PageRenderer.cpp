#include "PageRenderer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

QImage renderPagePicture(const QByteArray& pdfBytes, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::white);
    if (pdfBytes.isEmpty())
        return picture;

    QBuffer buffer;
    buffer.setData(pdfBytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return picture;
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return picture;

    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    // The page comes back on a transparent background: it has to be laid over white, or
    // formats without alpha (JPEG, BMP) would show the page on black.
    const QImage page = document.render(0, size, options);
    if (!page.isNull()) {
        QPainter painter(&picture);
        painter.drawImage(QPoint(0, 0), page);
    }
    return picture;
}
