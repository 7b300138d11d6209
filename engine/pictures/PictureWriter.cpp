#include "PictureWriter.h"

#include "PictureEncoder.h"
#include "WholeFileWriter.h"

Result<> writePicture(const QImage& picture, const QString& fileName, int quality) {
    const auto cannotWrite = [&](const QString& why) {
        return Failed(FailureReason::of(FailureKind::CannotWritePicture, fileName, why));
    };
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return cannotWrite(QStringLiteral("no encoder for this format"));
    if (picture.isNull())
        return cannotWrite(QStringLiteral("the picture could not be made (out of memory)"));
    return writeWholeFile(fileName, [&](QIODevice& file) -> Result<> {
        if (encodePicture(picture, format, file, quality))
            return {};
        return cannotWrite(QStringLiteral("the picture could not be encoded"));
    });
}

bool savePicture(const QImage& picture, const QString& fileName) {
    return writePicture(picture, fileName).has_value();
}
