#pragma once

#include "engine/pictures/EncoderChoices.h"

#include <QImage>
#include <QSize>
#include <QString>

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

// Whether `format` goes out row by row as the rows come (JPEG and PNG in full colour, TIFF in any
// colours); the others are gathered whole and encoded at the end, holding the whole picture.
bool streamsRows(const QString& format, const EncoderChoices& choices = {});

// A stream of a picture of `size` in `format` ("jpg", "png", "bmp", "webp", "tiff") onto `device`,
// with the JPEG `quality` (-1 for the default) and the resolution `dotsPerMeter` (0 for the
// default); null when there is no encoder for the format.
std::unique_ptr<PictureStream> openPictureStream(const QString& format, QIODevice& device,
                                                 QSize size, int quality, int dotsPerMeter,
                                                 const EncoderChoices& choices = {});
