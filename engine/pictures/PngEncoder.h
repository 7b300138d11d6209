#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

// The same PNG, row by row as the rows come, so that a tall picture need not be held whole: the
// header goes out at once, the image data in IDAT chunks as it gathers.
class PngRowStream {
public:
    PngRowStream(QIODevice& device, QSize size, int dotsPerMeterX, int dotsPerMeterY);
    ~PngRowStream();
    PngRowStream(const PngRowStream&) = delete;
    PngRowStream& operator=(const PngRowStream&) = delete;

    // One row of `size`'s width, RGB32; false once anything could not be written.
    bool addRow(const QRgb* pixels);
    // After the last row: the end of the image data and the file.
    bool finish();

private:
    struct State;
    QIODevice& m_device;
    std::unique_ptr<State> m_state;
};

// Writes an RGB32 picture as an 8-bit RGB PNG with Qt's default settings (libpng's filter choice,
// zlib level 6, the picture's resolution in pHYs) in half the instructions of Qt's writer: the
// filters are chosen with vectorised loops, so zlib's deflate is most of what is left. The image
// data deflates into the very stream Qt's writer makes; it is stored in fewer IDAT chunks, so
// the file decodes to the same pixels and is a little smaller. False when the picture is not
// RGB32 or could not be encoded or written.
bool encodePng(const QImage& picture, QIODevice& device);
