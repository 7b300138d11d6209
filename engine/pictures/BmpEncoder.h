#pragma once

#include <QImage>

class QIODevice;

// Writes an RGB32 picture as a 24-bit, bottom-up BMP, byte for byte what Qt's BMP writer makes,
// in large blocks instead of one write per row. False when the picture is not RGB32, too big for
// the format, or could not be written.
bool encodeBmp(const QImage& picture, QIODevice& device);
