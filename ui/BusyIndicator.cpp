#include "ui/BusyIndicator.h"

#include <QPainter>

namespace busy_indicator {

QPoint origin(QSize clientSize) {
    return QPoint(clientSize.width() * 70 / 100, clientSize.height() - 40);
}

QRect square(QPoint origin, int index) {
    return QRect(origin.x() + 5 + 25 * index, origin.y() + 10, 20, 20);
}

QRect clearedArea(QPoint origin) {
    return QRect(origin, QSize(160, 45));
}

void paint(QPainter& painter, QPoint origin, int step) {
    for (int index = 0; index < kSteps; ++index) {
        const bool current = index == step - 1;
        painter.fillRect(square(origin, index), current ? QColor(0, 0, 0) : QColor(255, 0, 255));
    }
    // The text's top-left corner sits at the given point, as a text drawn at a point does on the
    // platform the indicator was first drawn for; Qt's own point would be the baseline.
    const QRect textArea(origin + QPoint(80, 10), clearedArea(origin).bottomRight());
    painter.setPen(Qt::black);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStringLiteral("正在处理中"));
}

} // namespace busy_indicator
