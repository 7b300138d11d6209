#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// The image writer format for a file name: the first format Qt can write whose name equals the
// file name's extension without regard to letter case, or empty when there is none.
QByteArray writerFormatForFileName(const QString& fileName);

// Encodes `picture` onto `device` in `format` (as writerFormatForFileName gives it), with what
// Qt's image writer would write by default. `quality` is the JPEG quality from 0 to 100, or -1
// for the encoder's default; other formats ignore it. Plain RGB32 pictures in JPEG, PNG and BMP
// go through the engine's own, faster encoders; everything else through Qt's writer. False when
// the picture could not be encoded or written.
bool encodePicture(const QImage& picture, const QByteArray& format, QIODevice& device,
                   int quality = -1);
