#include "PictureEncoder.h"

#include "BmpEncoder.h"
#include "JpegEncoder.h"
#include "PngEncoder.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>

namespace {

// The engine's own encoders make what Qt's writers make of a plain RGB32 picture. Anything Qt
// would add to the file (text, a colour profile, an offset) or another pixel format goes to Qt.
bool hasOnlyPlainPixels(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 && picture.textKeys().isEmpty() &&
           !picture.colorSpace().isValid() && picture.offset().isNull();
}

} // namespace

QByteArray writerFormatForFileName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix();
    if (extension.isEmpty())
        return {};
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (const QByteArray& format : formats)
        if (QString::fromLatin1(format).compare(extension, Qt::CaseInsensitive) == 0)
            return format;
    return {};
}

bool encodePicture(const QImage& picture, const QByteArray& format, QIODevice& device,
                   int quality) {
    if (picture.isNull() || format.isEmpty())
        return false;
    if (hasOnlyPlainPixels(picture)) {
        if (format == "jpg" || format == "jpeg")
            return encodeJpeg(picture, quality, device);
        if (format == "png")
            return encodePng(picture, device);
        if (format == "bmp")
            return encodeBmp(picture, device);
    }
    QImageWriter writer(&device, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(picture);
}
