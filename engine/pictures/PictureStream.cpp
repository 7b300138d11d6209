/*
 * Chooses how a picture reaches its file and feeds it there in bands. Full-colour JPEG and PNG go
 * row by row to their encoders, TIFF and full-colour BMP band by band to their writers, and the
 * rest is gathered in memory and encoded in finish. A caller opens a stream, adds bands from the
 * top down, then calls finish, whose result counts as much as that of each band.
 */
#include "engine/pictures/PictureStream.h"

#include "engine/pictures/BmpEncoder.h"
#include "engine/pictures/JpegRowStream.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PngEncoder.h"
#include "engine/pictures/TiffWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// A band at a time into an encoder that takes one row at a time (JpegRowStream, PngRowStream).
template <typename RowStream> class RowByRowStream : public PictureStream {
public:
    template <typename... Arguments>
    explicit RowByRowStream(Arguments&&... arguments)
        : m_rows(std::forward<Arguments>(arguments)...) {}
    // Stops at the first row the encoder refuses, so the rest of the band is not offered.
    bool addRows(const QImage& band) override {
        for (int y = 0; y < band.height(); ++y)
            if (!m_rows.addRow(reinterpret_cast<const QRgb*>(band.constScanLine(y))))
                return false;
        return true;
    }
    bool finish() override { return m_rows.finish(); }

private:
    RowStream m_rows;
};

// A TIFF of one page.
class TiffStream : public PictureStream {
public:
    TiffStream(QIODevice& device, QSize size, int dotsPerMeter, PictureColour colour)
        : m_tiff(device) {
        m_tiff.beginPage(size, dotsPerMeter, colour, 1, 1);
    }
    bool addRows(const QImage& band) override { return m_tiff.addRows(band); }
    // The page has to be ended before the file is; if ending it fails, the file is not finished.
    bool finish() override { return m_tiff.endPage() && m_tiff.finish(); }

private:
    TiffWriter m_tiff;
};

// A BMP in full colour, each band written to its place in the file.
class BmpStream : public PictureStream {
public:
    BmpStream(QIODevice& device, QSize size, int dotsPerMeter)
        : m_bmp(device, size, dotsPerMeter, dotsPerMeter) {}
    bool addRows(const QImage& band) override { return m_bmp.addRows(band); }
    bool finish() override { return m_bmp.finish(); }

private:
    BmpBandWriter m_bmp;
};

// Formats that need the whole picture: the bands are gathered, then encoded as one picture.
class GatheredStream : public PictureStream {
public:
    // The whole picture is allocated here. If memory runs out it stays null, which the first
    // addRows reports, since a constructor has no result to return.
    GatheredStream(QByteArray format, QIODevice& device, QSize size, int quality, int dotsPerMeter,
                   const EncoderChoices& choices)
        : m_format(std::move(format)), m_device(device), m_picture(size, QImage::Format_RGB32),
          m_quality(quality), m_choices(choices) {
        if (dotsPerMeter > 0) {
            m_picture.setDotsPerMeterX(dotsPerMeter);
            m_picture.setDotsPerMeterY(dotsPerMeter);
        }
    }
    bool addRows(const QImage& band) override {
        // Keeps the copy below inside the picture: a band of another width, or one reaching past
        // the last row, is refused before anything is written.
        if (m_picture.isNull() || band.width() != m_picture.width() ||
            m_next + band.height() > m_picture.height())
            return false;
        // Copied by rows of four bytes a pixel, so the band and the picture need not have the same
        // bytes per line.
        for (int y = 0; y < band.height(); ++y)
            std::memcpy(m_picture.scanLine(m_next + y), band.constScanLine(y),
                        static_cast<std::size_t>(band.width()) * 4);
        m_next += band.height();
        return true;
    }
    bool finish() override {
        // Encodes only when every row has come: a picture of 100 rows given 96 fails here and
        // nothing is written to the device.
        return m_next == m_picture.height() &&
               encodePicture(m_picture, m_format, m_device, m_quality, m_choices);
    }

private:
    QByteArray m_format;
    // Held by reference and first written to in finish, so the device must outlive the stream.
    QIODevice& m_device;
    QImage m_picture;
    int m_quality;
    EncoderChoices m_choices;
    int m_next = 0;
};

} // namespace

bool streamsRows(const QString& format, const EncoderChoices& choices) {
    if (format == QLatin1String("tiff"))
        return true;
    return choices.colour == PictureColour::Full &&
           (format == QLatin1String("jpg") || format == QLatin1String("png"));
}

std::unique_ptr<PictureStream> openPictureStream(const QString& format, QIODevice& device,
                                                 QSize size, int quality, int dotsPerMeter,
                                                 const EncoderChoices& choices) {
    // JPEG takes its resolution in dots per inch: 11811 dots per metre * 0.0254 is 299.9994,
    // rounded back to 300. A resolution of 0 is passed on as 0.
    if (format == QLatin1String("jpg") && streamsRows(format, choices))
        return std::make_unique<RowByRowStream<JpegRowStream>>(
            device, size, quality,
            dotsPerMeter > 0 ? static_cast<int>(std::lround(dotsPerMeter * 0.0254)) : 0);
    // For PNG and BMP a resolution of 0 is replaced by what a new QImage has, so their files say
    // the same as a picture made whole.
    const int resolution =
        dotsPerMeter > 0 ? dotsPerMeter : QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    if (format == QLatin1String("tiff"))
        return std::make_unique<TiffStream>(device, size, dotsPerMeter, choices.colour);
    if (format == QLatin1String("png") && streamsRows(format, choices))
        return std::make_unique<RowByRowStream<PngRowStream>>(device, size, resolution, resolution);
    if (format == QLatin1String("bmp") && choices.colour == PictureColour::Full)
        return std::make_unique<BmpStream>(device, size, resolution);
    // What is left is WebP, and JPEG, PNG and BMP in grey or black and white. The made-up file
    // name serves only to look the writer up by its extension.
    const QByteArray writer = writerFormatForFileName(QStringLiteral("picture.") + format);
    if (writer.isEmpty())
        return nullptr;
    return std::make_unique<GatheredStream>(writer, device, size, quality, dotsPerMeter, choices);
}

QImage pictureBand(QSize size) {
    constexpr qsizetype kBandBytes = 128 * 1024;
    // A width of 1000 pixels takes 4000 bytes a row, so 32 rows fit; above 32,768 pixels the
    // division gives 0, raised to one row. The width must not be zero, as it divides. The inner
    // max keeps the upper bound of the clamp from falling below its lower one.
    const qsizetype rows = std::clamp<qsizetype>(kBandBytes / (qsizetype{size.width()} * 4), 1,
                                                 std::max(size.height(), 1));
    return QImage(size.width(), static_cast<int>(rows), QImage::Format_RGB32);
}

bool addRowsInBands(QSize size, const std::function<void(int y, QRgb* row)>& fill,
                    PictureStream& stream) {
    // One band serves the whole picture and is overwritten each time round, so a stream has to
    // take the pixels before addRows returns.
    QImage band = pictureBand(size);
    if (band.isNull())
        return false;
    for (int top = 0; top < size.height(); top += band.height()) {
        const int rows = std::min(band.height(), size.height() - top);
        for (int y = 0; y < rows; ++y)
            fill(top + y, reinterpret_cast<QRgb*>(band.scanLine(y)));
        // The last band may be shorter: 100 rows in bands of 32 go out as 32, 32, 32 and 4. It is
        // cut to its rows, or the stream would also get old rows left from the band before.
        if (!stream.addRows(rows == band.height() ? band : band.copy(0, 0, size.width(), rows)))
            return false;
    }
    return true;
}
