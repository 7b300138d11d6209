#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

// The three squares and the text that show a batch is running. Their place follows the client
// area: 70 % across, 40 pixels above the bottom, whatever lies there.
namespace busy_indicator {

inline constexpr int kSteps = 3;

QPoint origin(QSize clientSize);
// The square at `index` (0 left, 1 middle, 2 right), 20 × 20 pixels.
QRect square(QPoint origin, int index);
// What the end of a batch paints over: the squares and the text.
QRect clearedArea(QPoint origin);

// Grey of the skin's bottom corner, so that the cleared area looks like the background again.
inline QColor clearingColour() {
    return QColor(233, 233, 233);
}

// Draws step 1, 2 or 3: the black square walks from left to right over magenta ones.
void paint(QPainter& painter, QPoint origin, int step);

} // namespace busy_indicator
