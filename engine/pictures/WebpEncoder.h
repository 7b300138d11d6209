#pragma once

#include <QImage>

class QIODevice;

// Writes an RGB32 picture as a WebP with libwebp: lossy at `quality` (0 to 100, -1 for libwebp's
// default, 75), or lossless. WebP holds at most 16,383 pixels a side. False when the picture is
// not RGB32, too large, or could not be encoded or written.
bool encodeWebp(const QImage& picture, int quality, bool lossless, QIODevice& device);
