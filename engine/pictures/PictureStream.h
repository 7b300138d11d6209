#pragma once

#include "engine/pictures/EncoderChoices.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// A picture file written band by band, top to bottom: what long pictures and sheets are made
// through, so that only the band being drawn is held where the format allows it.
class PictureStream {
public:
    virtual ~PictureStream() = default;
    // The next rows, an RGB32 band as wide as the picture; false once anything failed.
    virtual bool addRows(const QImage& band) = 0;
    // After the last band: completes the file.
    virtual bool finish() = 0;
};

// Whether `format` goes out row by row as the rows come, bound only by the format (JPEG and PNG in
// full colour, TIFF in any colours). The others are kept within kMostPicturePixels: BMP in full
// colour is written band by band into its place in the file (BmpBandWriter), the rest are
// gathered whole and encoded at the end, holding the whole picture (libwebp, and Qt's writers for
// grey and black and white, take only a whole picture).
bool streamsRows(const QString& format, const EncoderChoices& choices = {});

// A stream of a picture of `size` in `format` ("jpg", "png", "bmp", "webp", "tiff") onto `device`,
// with the JPEG `quality` (-1 for the default) and the resolution `dotsPerMeter` (0 for the
// default); null when there is no encoder for the format.
std::unique_ptr<PictureStream> openPictureStream(const QString& format, QIODevice& device,
                                                 QSize size, int quality, int dotsPerMeter,
                                                 const EncoderChoices& choices = {});

// An RGB32 band for a picture of `size`: as wide, and as many rows as fit in 128 KiB (at least
// one, at most the picture's height). Bands that small, and the copies encoders and Qt's
// conversions make of them, come from the allocator's caches: memory the allocator hands back to
// the kernel once freed (FreedMemoryToSystem.cpp) would be faulted in again band after band.
// Null when it could not be made.
QImage pictureBand(QSize size);

// The rows of a picture of `size`, each made by `fill` (row y into a row of size.width() pixels),
// into `stream` band by band, top to bottom; false once the stream refused them or the band could
// not be made.
bool addRowsInBands(QSize size, const std::function<void(int y, QRgb* row)>& fill,
                    PictureStream& stream);
