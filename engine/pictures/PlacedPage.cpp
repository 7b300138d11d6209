#include "engine/pictures/PlacedPage.h"

#include "engine/pictures/PictureStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows per band: enough that the encoder is called rarely, few enough to cost no memory.
constexpr int kBandRows = 64;

// Row `y` of the picture into `row`: white, with the page's row over its part.
void fillPictureRow(const PlacedPage& placed, int y, QRgb* row) {
    std::memset(row, 0xff, static_cast<std::size_t>(placed.pictureSize.width()) * sizeof(QRgb));
    const int pageRow = y - placed.area.y();
    if (placed.page.isNull() || pageRow < 0 || pageRow >= placed.area.height())
        return;
    std::memcpy(row + placed.area.x(), placed.page.constScanLine(pageRow),
                static_cast<std::size_t>(placed.area.width()) * sizeof(QRgb));
}

} // namespace

QImage pictureOf(const PlacedPage& placed) {
    if (!placed.page.isNull() && placed.area == QRect(QPoint(0, 0), placed.pictureSize))
        return placed.page;
    QImage picture(placed.pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        fillPictureRow(placed, y, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    return picture;
}

bool addPictureRows(const PlacedPage& placed, PictureStream& stream) {
    const QSize size = placed.pictureSize;
    QImage band(size.width(), std::min(kBandRows, size.height()), QImage::Format_RGB32);
    if (band.isNull())
        return false;
    for (int top = 0; top < size.height(); top += band.height()) {
        const int rows = std::min(band.height(), size.height() - top);
        for (int y = 0; y < rows; ++y)
            fillPictureRow(placed, top + y, reinterpret_cast<QRgb*>(band.scanLine(y)));
        if (!stream.addRows(rows == band.height() ? band : band.copy(0, 0, size.width(), rows)))
            return false;
    }
    return true;
}
