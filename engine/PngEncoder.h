#pragma once

#include <QImage>

class QIODevice;

// Writes an RGB32 picture as an 8-bit RGB PNG with Qt's default settings (libpng's filter choice,
// zlib level 6, the picture's resolution in pHYs), about twice as fast as Qt's writer. The image
// data deflates into the very stream Qt's writer makes; it is stored in fewer IDAT chunks, so
// the file decodes to the same pixels and is a little smaller. False when the picture is not
// RGB32 or could not be encoded or written.
bool encodePng(const QImage& picture, QIODevice& device);
