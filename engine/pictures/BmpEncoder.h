#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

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

// A BMP of `size` written band by band, top to bottom, the file encodeBmp makes of the whole
// picture: each band's rows go straight to their place in the file, which holds the bottom row
// first, so `device` must be able to seek (a file); on one that cannot, nothing is written and
// addRows fails.
class BmpBandWriter {
public:
    BmpBandWriter(QIODevice& device, QSize size, int dotsPerMeterX, int dotsPerMeterY);
    ~BmpBandWriter();
    BmpBandWriter(const BmpBandWriter&) = delete;
    BmpBandWriter& operator=(const BmpBandWriter&) = delete;

    // The next rows, RGB32, as wide as the picture; false once anything failed.
    bool addRows(const QImage& band);
    // After the last band: true when every row was written.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
