#include "ui/FocusMark.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

namespace focus_mark {

QRect frame(const QRect& controlArea, int inset) {
    return controlArea.adjusted(inset, inset, -inset, -inset);
}

void paint(QPainter& painter, const QRect& controlArea, int inset, const QPalette& palette) {
    painter.save();
    QPen dotted(palette.color(QPalette::WindowText), 1, Qt::CustomDashLine);
    // One pixel on, one off, as the old platform's focus rectangle.
    dotted.setDashPattern({1, 1});
    dotted.setCosmetic(true);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // drawRect's outline takes one pixel more than the rectangle on the right and at the bottom.
    painter.drawRect(frame(controlArea, inset).adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace focus_mark
