#pragma once

#include <QRect>
#include <QSize>

// The size a window opens at: the size it wants where the screen's free area (less the window
// frame's own height) has room, else as tall as that area allows, but never below `minimum`.
QSize fittedWindowSize(QSize wanted, QSize minimum, QSize available, int frameHeight);
