#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

// A baseline JPEG written row by row with libjpeg as the rows come, for pictures too tall to hold
// whole: the settings of encodeJpeg (4:2:0 chroma, the accurate integer DCT, standard Huffman
// tables, a JFIF header with the resolution), its output going to `device` in blocks.
class JpegRowStream {
public:
    // `quality` from 0 to 100, -1 for 75; `dotsPerInch` 0 for none said.
    JpegRowStream(QIODevice& device, QSize size, int quality, int dotsPerInch);
    ~JpegRowStream();
    JpegRowStream(const JpegRowStream&) = delete;
    JpegRowStream& operator=(const JpegRowStream&) = delete;

    // One row of `size`'s width, RGB32; false once anything failed.
    bool addRow(const QRgb* pixels);
    // After the last row.
    bool finish();

    struct State;

private:
    std::unique_ptr<State> m_state;
};
