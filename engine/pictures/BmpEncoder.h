#pragma once

#include <QImage>
#include <QSize>

#include <functional>

class QIODevice;

// Row `y` of a picture, as 0xffRRGGBB pixels; the pointer need only last until the next call.
using PictureRowSource = std::function<const QRgb*(int y)>;

// Writes an RGB32 picture as a 24-bit, bottom-up BMP, byte for byte what Qt's BMP writer makes,
// in large blocks instead of one write per row. False when the picture is not RGB32, too big for
// the format, or could not be written.
bool encodeBmp(const QImage& picture, QIODevice& device);

// The same for a picture of `size` whose rows come from `row`, asked for bottom to top as the file
// holds them, so that the picture itself need never be whole.
bool encodeBmpRows(QSize size, int dotsPerMeterX, int dotsPerMeterY, const PictureRowSource& row,
                   QIODevice& device);
