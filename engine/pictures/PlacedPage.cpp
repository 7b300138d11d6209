/*
 * Composes a page and its white margins into picture rows, with fillPictureRow as the one place
 * where a row is made. The full-colour picture is filled row by row from it, or is the page itself
 * when that covers everything. For other colours and for encoders, addPictureRows sends the same
 * rows on in bands; PictureInColour is the stream that converts and collects them.
 */
#include "engine/pictures/PlacedPage.h"

#include "engine/pictures/PageOverWhite.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Bytes of 0xff make opaque white. A margin may be 0 pixels wide, and a negative count must not
// reach the cast, where it would become a huge size.
void whiten(QRgb* pixels, int count) {
    if (count > 0)
        std::memset(pixels, 0xff, static_cast<std::size_t>(count) * sizeof(QRgb));
}

// Each band in `colour`, as toColour makes it, copied into its place in one picture.
class PictureInColour : public PictureStream {
public:
    PictureInColour(QSize size, PictureColour colour) : m_size(size), m_colour(colour) {}

    // The picture is allocated with the first band, because only the converted band tells the
    // format. Bands must be as wide as the picture and together no higher, since m_next is not
    // checked against the height.
    bool addRows(const QImage& band) override {
        const QImage converted = toColour(band, m_colour);
        if (converted.isNull())
            return false;
        if (m_picture.isNull()) {
            m_picture = QImage(m_size, converted.format());
            if (m_picture.isNull())
                return false;
            // The bits of a Mono picture are indexes into its colour table, so the table has to
            // come along with the format.
            m_picture.setColorTable(converted.colorTable());
        }
        const auto rowBytes =
            static_cast<std::size_t>(std::min(converted.bytesPerLine(), m_picture.bytesPerLine()));
        for (int y = 0; y < converted.height(); ++y)
            std::memcpy(m_picture.scanLine(m_next + y), converted.constScanLine(y), rowBytes);
        m_next += converted.height();
        return true;
    }
    bool finish() override { return true; }

    QImage picture() && { return std::move(m_picture); }

private:
    QSize m_size;
    PictureColour m_colour;
    QImage m_picture;
    int m_next = 0;
};

} // namespace

void fillPictureRow(const PlacedPage& placed, int y, QRgb* row) {
    const int width = placed.pictureSize.width();
    // With the area starting at row 100, picture row 130 is page row 30; rows above or below the
    // area, and every row when there is no page, are white throughout.
    const int pageRow = y - placed.area.y();
    if (placed.page.isNull() || pageRow < 0 || pageRow >= placed.area.height()) {
        whiten(row, width);
        return;
    }
    const int left = placed.area.x();
    const int right = left + placed.area.width();
    const auto* pageRowPixels = reinterpret_cast<const QRgb*>(placed.page.constScanLine(pageRow));
    // The left margin, the page and the right margin are written side by side, which needs the
    // area to lie within the picture's width.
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
    // If the allocation fails the height is 0, so the loop does not run and the null image is
    // returned.
    QImage picture(placed.pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        fillPictureRow(placed, y, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    return picture;
}

QImage pictureOf(const PlacedPage& placed, PictureColour colour) {
    if (colour == PictureColour::Full)
        return pictureOf(placed);
    PictureInColour picture(placed.pictureSize, colour);
    if (!addPictureRows(placed, picture))
        return {};
    return std::move(picture).picture();
}

bool addPictureRows(const PlacedPage& placed, PictureStream& stream) {
    return addRowsInBands(
        placed.pictureSize, [&](int y, QRgb* row) { fillPictureRow(placed, y, row); }, stream);
}
