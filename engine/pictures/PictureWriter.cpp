#include "engine/pictures/PictureWriter.h"

#include "common/LocalPath.h"
#include "engine/pictures/BmpEncoder.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureStream.h"
#include "engine/pictures/WholeFileWriter.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using FileWriting = std::function<Result<>(const std::function<Result<>(QIODevice&)>&)>;

// Writes a picture with `writeFile`, which is given how to fill the file: `encode` in the format
// the file name asks for. `made` is false when the picture could not be made.
Result<> writeEncoded(bool made, const std::function<bool(const QByteArray&, QIODevice&)>& encode,
                      const QString& fileName, const FileWriting& writeFile) {
    const auto cannotWrite = [&](FailureCause why) {
        return Failed(FailureReason::about(FailureKind::CannotWritePicture, fileName, why));
    };
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return cannotWrite(FailureCause::NoEncoder);
    if (!made)
        return cannotWrite(FailureCause::PictureOutOfMemory);
    return writeFile([&](QIODevice& file) -> Result<> {
        if (encode(format, file))
            return {};
        return cannotWrite(FailureCause::PictureNotEncoded);
    });
}

Result<> writeWholePicture(const QImage& picture, const QString& fileName, int quality,
                           const EncoderChoices& choices, const FileWriting& writeFile) {
    return writeEncoded(
        !picture.isNull(),
        [&](const QByteArray& format, QIODevice& file) {
            return encodePicture(picture, format, file, quality, choices);
        },
        fileName, writeFile);
}

// The formats whose row-by-row encoder makes the very file the whole picture makes.
bool encodesRowsAsWhole(const QByteArray& format, const EncoderChoices& choices) {
    return choices.colour == PictureColour::Full && (format == "jpg" || format == "png");
}

// The resolution a picture made whole would have.
int wholePictureDotsPerMeter() {
    return QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
}

// A BMP in full colour, its rows made one at a time, bottom to top, as the file holds them.
bool encodePlacedPageAsBmp(const PlacedPage& placed, QIODevice& file) {
    std::vector<QRgb> row(static_cast<std::size_t>(placed.pictureSize.width()));
    const int dotsPerMeter = wholePictureDotsPerMeter();
    return encodeBmpRows(
        placed.pictureSize, dotsPerMeter, dotsPerMeter,
        [&](int y) {
            fillPictureRow(placed, y, row.data());
            return row.data();
        },
        file);
}

Result<> writePlacedPage(PlacedPage& placed, const QString& fileName, int quality,
                         const EncoderChoices& choices, const FileWriting& writeFile) {
    const QByteArray format = writerFormatForFileName(fileName);
    if (format == "bmp" && choices.colour == PictureColour::Full)
        return writeEncoded(
            true,
            [&](const QByteArray&, QIODevice& file) { return encodePlacedPageAsBmp(placed, file); },
            fileName, writeFile);
    if (!encodesRowsAsWhole(format, choices)) {
        // The picture comes in its colours already: the encoder takes it as it is.
        EncoderChoices inItsColours = choices;
        inItsColours.colour = PictureColour::Full;
        // In full colour a page that fills the picture is laid over white in place, not copied.
        return writeWholePicture(choices.colour == PictureColour::Full
                                     ? pictureOf(std::move(placed))
                                     : pictureOf(placed, choices.colour),
                                 fileName, quality, inItsColours, writeFile);
    }
    return writeEncoded(
        true,
        [&](const QByteArray& writer, QIODevice& file) {
            const int dotsPerMeter = wholePictureDotsPerMeter();
            const std::unique_ptr<PictureStream> stream =
                openPictureStream(QString::fromLatin1(writer), file, placed.pictureSize, quality,
                                  dotsPerMeter, choices);
            return stream && addPictureRows(placed, *stream) && stream->finish();
        },
        fileName, writeFile);
}

FileWriting toFile(const QString& fileName) {
    return [fileName](const auto& fill) { return writeWholeFile(fileName, fill); };
}

FileWriting intoFolder(const OpenFolder& folder, const QString& fileName) {
    const QByteArray name =
        encodeLocalPath(fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1));
    return [&folder, name](const auto& fill) { return writeWholeFile(folder, name, fill); };
}

} // namespace

Result<> writePicture(const QImage& picture, const QString& fileName, int quality,
                      const EncoderChoices& choices) {
    return writeWholePicture(picture, fileName, quality, choices, toFile(fileName));
}

Result<> writePicture(const QImage& picture, const OpenFolder& folder, const QString& fileName,
                      int quality, const EncoderChoices& choices) {
    return writeWholePicture(picture, fileName, quality, choices, intoFolder(folder, fileName));
}

Result<> writePicture(PlacedPage placed, const QString& fileName, int quality,
                      const EncoderChoices& choices) {
    return writePlacedPage(placed, fileName, quality, choices, toFile(fileName));
}

Result<> writePicture(PlacedPage placed, const OpenFolder& folder, const QString& fileName,
                      int quality, const EncoderChoices& choices) {
    return writePlacedPage(placed, fileName, quality, choices, intoFolder(folder, fileName));
}
