/*
 * Paints a page number pixel by pixel from a small table of digit shapes. The cell size follows
 * from the area's height, the number is centred from that, and each set bit becomes a square of
 * ink, clipped to both the area and the picture. The number must not be negative, as the table
 * holds digits alone.
 */
#include "engine/pictures/PageNumberGlyphs.h"

#include <QString>

#include <algorithm>
#include <array>

namespace {

// Each digit's five rows, three cells each, the top bit the leftmost cell.
constexpr std::array<std::array<unsigned char, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7}, // 0
    {2, 6, 2, 2, 7}, // 1
    {7, 1, 7, 4, 7}, // 2
    {7, 1, 7, 1, 7}, // 3
    {5, 5, 7, 1, 1}, // 4
    {7, 4, 7, 1, 7}, // 5
    {7, 4, 7, 5, 7}, // 6
    {7, 1, 1, 1, 1}, // 7
    {7, 5, 7, 5, 7}, // 8
    {7, 5, 7, 1, 7}, // 9
}};
constexpr QRgb kInk = 0xff404040u;

} // namespace

void drawPageNumber(QImage& band, QRect area, int number) {
    const QString digits = QString::number(number);
    // Three fifths of the area's height, one cell between digits.
    const int cell = std::max(1, area.height() * 3 / 5 / 5);
    // Each digit takes four cells, the last without its space: two digits at cell 2 are 14 pixels
    // wide.
    const int width = static_cast<int>(digits.size()) * 4 * cell - cell;
    const int left = area.x() + (area.width() - width) / 2;
    const int top = area.y() + (area.height() - 5 * cell) / 2;
    const QRect inside = area.intersected(band.rect());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const auto& rows = kDigits[static_cast<std::size_t>(digits[i].digitValue())];
        const int digitLeft = left + static_cast<int>(i) * 4 * cell;
        for (int y = 0; y < 5 * cell; ++y) {
            if (!inside.contains(inside.x(), top + y))
                continue;
            auto* line = reinterpret_cast<QRgb*>(band.scanLine(top + y));
            const unsigned char row = rows[static_cast<std::size_t>(y / cell)];
            // The leftmost cell tests the bit worth 4, so a row of 6 inks the left two cells.
            for (int x = 0; x < 3 * cell; ++x)
                if ((row >> (2 - x / cell)) & 1 && inside.contains(digitLeft + x, inside.y()))
                    line[digitLeft + x] = kInk;
        }
    }
}
