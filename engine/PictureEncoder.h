#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// The image writer format for a file name: the first format Qt can write whose name equals the
// file name's extension without regard to letter case, or empty when there is none.
QByteArray writerFormatForFileName(const QString& fileName);

// Encodes `picture` onto `device` in `format` (as writerFormatForFileName gives it). `quality`
// is the JPEG quality from 0 to 100, or -1 for the encoder's default; other formats ignore it.
// False when the picture could not be encoded or written.
bool encodePicture(const QImage& picture, const QByteArray& format, QIODevice& device,
                   int quality = -1);
