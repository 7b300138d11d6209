#include "engine/pictures/PictureEncoder.h"

#include "engine/pictures/BmpEncoder.h"
#include "engine/pictures/JpegEncoder.h"
#include "engine/pictures/PngEncoder.h"
#include "engine/pictures/WebpEncoder.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>

namespace {

// Black and white: greys darker than this are ink. Text drawn small is mostly anti-aliased edge,
// lighter than half grey: at 128 the thin strokes of Chinese characters vanish, and dithering
// scatters them into dots; at 208 they stay whole and light shading still goes to paper.
constexpr int kInkBelow = 208;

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
    if (extension.compare(QLatin1String("webp"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("webp");
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (const QByteArray& format : formats)
        if (QString::fromLatin1(format).compare(extension, Qt::CaseInsensitive) == 0)
            return format;
    return {};
}

QImage toColour(const QImage& picture, PictureColour colour) {
    switch (colour) {
    case PictureColour::Full:
        return picture;
    case PictureColour::Gray:
        return picture.convertToFormat(QImage::Format_Grayscale8);
    case PictureColour::Mono: {
        QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y) {
            uchar* line = grey.scanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                line[x] = line[x] < kInkBelow ? 0 : 255;
        }
        return grey.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    }
    }
    return picture;
}

bool encodePicture(const QImage& original, const QByteArray& format, QIODevice& device, int quality,
                   const EncoderChoices& choices) {
    if (original.isNull() || format.isEmpty())
        return false;
    const QImage picture = toColour(original, choices.colour);
    if (format == "webp")
        return encodeWebp(picture.convertToFormat(QImage::Format_RGB32), quality, choices.lossless,
                          device);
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
