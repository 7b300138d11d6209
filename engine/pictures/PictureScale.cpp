/*
 * Turns a page's size in points into pixels by resolution, width or height; the fixed canvas and a
 * page without area give an invalid QSize.
 */
#include "engine/pictures/PictureScale.h"

#include <algorithm>
#include <cmath>

namespace {

// A side of 0.4 pixels rounds to 0 and is raised to 1, as an image needs both sides.
int atLeastOnePixel(double pixels) {
    return std::max(1, static_cast<int>(std::lround(pixels)));
}

} // namespace

QString PictureScale::text() const {
    switch (kind) {
    case Kind::FixedCanvas:
        return {};
    case Kind::DotsPerInch:
        return QStringLiteral("dpi %1").arg(value);
    case Kind::Width:
        return QStringLiteral("width %1").arg(value);
    case Kind::Height:
        return QStringLiteral("height %1").arg(value);
    }
    return {};
}

QSize scaledPageSize(const PictureScale& scale, QSizeF pagePoints) {
    const double width = pagePoints.width();
    const double height = pagePoints.height();
    if (width <= 0 || height <= 0)
        return {};
    switch (scale.kind) {
    case PictureScale::Kind::FixedCanvas:
        return {};
    case PictureScale::Kind::DotsPerInch:
        // 612 points at 300 dpi are 612 * 300 / 72 = 2550 pixels.
        return {atLeastOnePixel(width * scale.value / 72.),
                atLeastOnePixel(height * scale.value / 72.)};
    case PictureScale::Kind::Width:
        // Width 1080 for a 612 x 792 page gives a height of 1397.6, rounded to 1398.
        return {scale.value, atLeastOnePixel(scale.value * height / width)};
    case PictureScale::Kind::Height:
        return {atLeastOnePixel(scale.value * width / height), scale.value};
    }
    return {};
}

int scaledDotsPerMeter(const PictureScale& scale) {
    if (scale.kind != PictureScale::Kind::DotsPerInch)
        return 0;
    // An inch is 0.0254 m: 300 dpi become 11811.
    return static_cast<int>(std::lround(scale.value / 0.0254));
}
