#pragma once

#include <QImage>

class QIODevice;

// Writes an RGB32 picture as a baseline JPEG with libjpeg-turbo, exactly as Qt's JPEG writer
// does it (same bytes), only faster: 4:2:0 chroma, the accurate integer DCT, standard Huffman
// tables, a JFIF header with the picture's resolution. `quality` runs from 0 to 100; -1 is Qt's
// default, 75. False when the picture is not RGB32 or could not be encoded or written.
bool encodeJpeg(const QImage& picture, int quality, QIODevice& device);
