#include "engine/pictures/PlacedPage.h"

#include "engine/pictures/PageOverWhite.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

void whiten(QRgb* pixels, int count) {
    if (count > 0)
        std::memset(pixels, 0xff, static_cast<std::size_t>(count) * sizeof(QRgb));
}

} // namespace

void fillPictureRow(const PlacedPage& placed, int y, QRgb* row) {
    const int width = placed.pictureSize.width();
    const int pageRow = y - placed.area.y();
    if (placed.page.isNull() || pageRow < 0 || pageRow >= placed.area.height()) {
        whiten(row, width);
        return;
    }
    const int left = placed.area.x();
    const int right = left + placed.area.width();
    const auto* pageRowPixels = reinterpret_cast<const QRgb*>(placed.page.constScanLine(pageRow));
    whiten(row, left);
    if (placed.page.format() == QImage::Format_RGB32)
        std::memcpy(row + left, pageRowPixels,
                    static_cast<std::size_t>(placed.area.width()) * sizeof(QRgb));
    else
        layRowOverWhite(pageRowPixels, row + left, placed.area.width());
    whiten(row + right, width - right);
}

QImage pictureOf(PlacedPage placed) {
    if (!placed.page.isNull() && placed.area == QRect(QPoint(0, 0), placed.pictureSize))
        return placed.page.format() == QImage::Format_RGB32 ? std::move(placed.page)
                                                            : laidOverWhite(std::move(placed.page));
    QImage picture(placed.pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        fillPictureRow(placed, y, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    return picture;
}

QImage pictureOf(const PlacedPage& placed, PictureColour colour) {
    if (colour == PictureColour::Full)
        return pictureOf(placed);
    const QSize size = placed.pictureSize;
    QImage band = pictureBand(size);
    if (band.isNull())
        return {};
    QImage picture;
    for (int top = 0; top < size.height(); top += band.height()) {
        const int rows = std::min(band.height(), size.height() - top);
        for (int y = 0; y < rows; ++y)
            fillPictureRow(placed, top + y, reinterpret_cast<QRgb*>(band.scanLine(y)));
        const QImage converted =
            toColour(rows == band.height() ? band : band.copy(0, 0, size.width(), rows), colour);
        if (converted.isNull())
            return {};
        if (picture.isNull()) {
            picture = QImage(size, converted.format());
            if (picture.isNull())
                return {};
            picture.setColorTable(converted.colorTable());
        }
        const auto rowBytes =
            static_cast<std::size_t>(std::min(converted.bytesPerLine(), picture.bytesPerLine()));
        for (int y = 0; y < rows; ++y)
            std::memcpy(picture.scanLine(top + y), converted.constScanLine(y), rowBytes);
    }
    return picture;
}

bool addPictureRows(const PlacedPage& placed, PictureStream& stream) {
    return addRowsInBands(
        placed.pictureSize, [&](int y, QRgb* row) { fillPictureRow(placed, y, row); }, stream);
}
