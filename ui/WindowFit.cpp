/*
 * Caps each dimension at the available room, then raises it to the minimum, which wins on a small
 * screen.
 */
#include "ui/WindowFit.h"

#include <algorithm>

QSize fittedWindowSize(QSize wanted, QSize minimum, QSize available, int frameHeight) {
    const int roomHeight = available.height() - frameHeight;
    // Wanted 700, available 600, frame 30, minimum 400: the height is 570.
    const int height = std::max(minimum.height(), std::min(wanted.height(), roomHeight));
    const int width = std::max(minimum.width(), std::min(wanted.width(), available.width()));
    return {width, height};
}
