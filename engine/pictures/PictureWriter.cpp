#include "PictureWriter.h"

#include "PictureEncoder.h"
#include "WholeFileWriter.h"

FailureReason writePicture(const QImage& picture, const QString& fileName, int quality) {
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return FailureReason::of(FailureKind::CannotWritePicture, fileName,
                                 QStringLiteral("no encoder for this format"));
    if (picture.isNull())
        return FailureReason::of(FailureKind::CannotWritePicture, fileName,
                                 QStringLiteral("the picture could not be made (out of memory)"));
    return writeWholeFile(fileName, [&](QIODevice& file) {
        return encodePicture(picture, format, file, quality)
                   ? QString()
                   : QStringLiteral("the picture could not be encoded");
    });
}

bool savePicture(const QImage& picture, const QString& fileName) {
    return !writePicture(picture, fileName).isFailure();
}
