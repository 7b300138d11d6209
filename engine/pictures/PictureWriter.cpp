#include "PictureWriter.h"

#include "LocalPath.h"
#include "PictureEncoder.h"
#include "WholeFileWriter.h"

namespace {

// Writes the picture with `writeFile`, which is given how to fill the file.
FailureReason writeEncoded(
    const QImage& picture, const QString& fileName, int quality,
    const std::function<FailureReason(const std::function<QString(QIODevice&)>&)>& writeFile) {
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return FailureReason::of(FailureKind::CannotWritePicture, fileName,
                                 QStringLiteral("no encoder for this format"));
    if (picture.isNull())
        return FailureReason::of(FailureKind::CannotWritePicture, fileName,
                                 QStringLiteral("the picture could not be made (out of memory)"));
    return writeFile([&](QIODevice& file) {
        return encodePicture(picture, format, file, quality)
                   ? QString()
                   : QStringLiteral("the picture could not be encoded");
    });
}

} // namespace

FailureReason writePicture(const QImage& picture, const QString& fileName, int quality) {
    return writeEncoded(picture, fileName, quality,
                        [&](const auto& fill) { return writeWholeFile(fileName, fill); });
}

FailureReason writePicture(const QImage& picture, const OpenFolder& folder, const QString& fileName,
                           int quality) {
    const QByteArray name =
        encodeLocalPath(fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1));
    return writeEncoded(picture, fileName, quality,
                        [&](const auto& fill) { return writeWholeFile(folder, name, fill); });
}

bool savePicture(const QImage& picture, const QString& fileName) {
    return !writePicture(picture, fileName).isFailure();
}
