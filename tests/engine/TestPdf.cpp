#include "TestPdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

QByteArray makeTestPdf(QSizeF pageSize, QRectF blackArea) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(pageSize, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        painter.fillRect(QRectF(page.width() * blackArea.x(), page.height() * blackArea.y(),
                                page.width() * blackArea.width(),
                                page.height() * blackArea.height()),
                         Qt::black);
    }
    return buffer.data();
}
