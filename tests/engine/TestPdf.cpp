/*
 * Draws one-page PDFs in memory. Both public functions pass a lambda to paintedPdf(), which
 * prepares the page and the painter, and use part() to turn fractions into a rectangle.
 */
#include "tests/engine/TestPdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Paints one page of `pageSize` millimetres; `paint` gets the page's rectangle in points.
template <typename Paint> QByteArray paintedPdf(QSizeF pageSize, Paint paint) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the writer, so the PDF is complete before the
        // buffer is read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(pageSize, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch one unit is one point: 210 mm become about 595.
        writer.setResolution(72);
        QPainter painter(&writer);
        paint(painter, QRectF(painter.viewport()));
    }
    return buffer.data();
}

// Assumes a page whose origin is (0, 0). Fractions (0.5, 0.5, 0.5, 0.5) of 612 x 792 give a
// rectangle at (306, 396), 306 wide and 396 high.
QRectF part(QRectF page, QRectF fractions) {
    return QRectF(page.width() * fractions.x(), page.height() * fractions.y(),
                  page.width() * fractions.width(), page.height() * fractions.height());
}

} // namespace

QByteArray makeTestPdf(QSizeF pageSize, QRectF blackArea) {
    return paintedPdf(pageSize, [blackArea](QPainter& painter, QRectF page) {
        painter.fillRect(part(page, blackArea), Qt::black);
    });
}

QByteArray makeTestPdfWithEllipse(QSizeF pageSize, QRectF ellipseArea, QColor colour) {
    return paintedPdf(pageSize, [ellipseArea, colour](QPainter& painter, QRectF page) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(part(page, ellipseArea));
    });
}
