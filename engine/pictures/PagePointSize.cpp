/*
 * Loads the PDF from memory only to measure its first page, giving an empty size when the bytes
 * are empty or cannot be loaded.
 */
#include "engine/pictures/PagePointSize.h"

#include <QBuffer>
#include <QPdfDocument>

QSizeF pagePointSize(const QByteArray& pdfBytes) {
    if (pdfBytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(pdfBytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    return document.pagePointSize(0);
}
