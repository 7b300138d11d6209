/*
 * Matches a file name's extension to one of Qt's image writers and encodes a picture with it.
 */
#include "PictureEncoder.h"

#include <QFileInfo>
#include <QImageWriter>

QByteArray writerFormatForFileName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix();
    if (extension.isEmpty())
        return {};
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    // The answer is Qt's own spelling of the format, so "3.PNG" gives "png".
    for (const QByteArray& format : formats)
        if (QString::fromLatin1(format).compare(extension, Qt::CaseInsensitive) == 0)
            return format;
    return {};
}

bool encodePicture(const QImage& picture, const QByteArray& format, QIODevice& device,
                   int quality) {
    if (picture.isNull() || format.isEmpty())
        return false;
    QImageWriter writer(&device, format);
    // A negative quality is not passed on, which leaves the encoder's default in force.
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(picture);
}
