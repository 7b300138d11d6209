#pragma once

#include "engine/pictures/EncoderChoices.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// The image writer format for a file name: "webp" for the engine's own WebP encoder, else the
// first format Qt can write whose name equals the file name's extension without regard to letter
// case, or empty when there is none.
QByteArray writerFormatForFileName(const QString& fileName);

// Encodes `picture` onto `device` in `format` (as writerFormatForFileName gives it), with what
// Qt's image writer would write by default. `quality` is the JPEG quality from 0 to 100, or -1
// for the encoder's default; WebP takes it too, unless `choices` ask for lossless; other formats
// ignore both. A picture in grey or black and white (`choices`) is made so first (toColour).
// Plain RGB32 pictures in JPEG, PNG and BMP go through the engine's own, faster encoders, WebP
// always through libwebp; everything else through Qt's writer. False when the picture could not
// be encoded or written.
bool encodePicture(const QImage& picture, const QByteArray& format, QIODevice& device,
                   int quality = -1, const EncoderChoices& choices = {});

// The picture in `colour`: unchanged in full colour, Grayscale8 in grey, and in black and white
// a Mono picture thresholded at a light grey (208), which keeps small text legible where half
// grey loses its thin strokes and dithering scatters them.
QImage toColour(const QImage& picture, PictureColour colour);
