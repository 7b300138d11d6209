#include "PictureWriter.h"

#include "LocalPath.h"
#include "PictureEncoder.h"
#include "WholeFileWriter.h"

namespace {

// Writes the picture with `writeFile`, which is given how to fill the file.
Result<>
writeEncoded(const QImage& picture, const QString& fileName, int quality,
             const EncoderChoices& choices,
             const std::function<Result<>(const std::function<Result<>(QIODevice&)>&)>& writeFile) {
    const auto cannotWrite = [&](const QString& why) {
        return Failed(FailureReason::of(FailureKind::CannotWritePicture, fileName, why));
    };
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return cannotWrite(QStringLiteral("no encoder for this format"));
    if (picture.isNull())
        return cannotWrite(QStringLiteral("the picture could not be made (out of memory)"));
    return writeFile([&](QIODevice& file) -> Result<> {
        if (encodePicture(picture, format, file, quality, choices))
            return {};
        return cannotWrite(QStringLiteral("the picture could not be encoded"));
    });
}

} // namespace

Result<> writePicture(const QImage& picture, const QString& fileName, int quality,
                      const EncoderChoices& choices) {
    return writeEncoded(picture, fileName, quality, choices,
                        [&](const auto& fill) { return writeWholeFile(fileName, fill); });
}

Result<> writePicture(const QImage& picture, const OpenFolder& folder, const QString& fileName,
                      int quality, const EncoderChoices& choices) {
    const QByteArray name =
        encodeLocalPath(fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1));
    return writeEncoded(picture, fileName, quality, choices,
                        [&](const auto& fill) { return writeWholeFile(folder, name, fill); });
}
