#pragma once

#include <QImage>

class QIODevice;

// Writes an RGB32 picture as an 8-bit RGB PNG with Qt's default settings (libpng's filter choice,
// zlib level 6, the picture's resolution in pHYs) in half the instructions of Qt's writer: the
// filters are chosen with vectorised loops, so zlib's deflate is most of what is left. The image
// data deflates into the very stream Qt's writer makes; it is stored in fewer IDAT chunks, so
// the file decodes to the same pixels and is a little smaller. False when the picture is not
// RGB32 or could not be encoded or written.
bool encodePng(const QImage& picture, QIODevice& device);
