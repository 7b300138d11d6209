/*
 * Writes uncompressed 24-bit BMP data to a QIODevice, by two routes that share the same header,
 * row padding and size check. encodeBmp passes an RGB32 image's rows to encodeBmpRows, which
 * writes from the bottom row up in large blocks and so never seeks. BmpBandWriter takes bands from
 * the top down instead and seeks to the place of each, so it needs a device that can seek; its
 * addRows calls must come in picture order, with finish last.
 */
#include "engine/pictures/BmpEncoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t fileHeaderBytes = 14;
constexpr std::uint32_t infoHeaderBytes = 40;
// Rows are written in blocks of about this many bytes.
constexpr std::int64_t blockBytes = std::int64_t{1} << 20;

template <typename T> void appendLittleEndian(QByteArray& bytes, T value) {
    const T littleEndian = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
}

// Both callers check fitsTheFormat first: the 32-bit sizes computed here would wrap for a larger
// picture.
QByteArray headers(QSize size, int dotsPerMeterX, int dotsPerMeterY, std::uint32_t rowBytes) {
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(size.height());
    QByteArray bytes;
    bytes.append("BM", 2);
    appendLittleEndian<std::uint32_t>(bytes, fileHeaderBytes + infoHeaderBytes + pixelBytes);
    appendLittleEndian<std::uint32_t>(bytes, 0); // reserved
    appendLittleEndian<std::uint32_t>(bytes, fileHeaderBytes + infoHeaderBytes);
    appendLittleEndian<std::uint32_t>(bytes, infoHeaderBytes);
    appendLittleEndian<std::int32_t>(bytes, size.width());
    appendLittleEndian<std::int32_t>(bytes, size.height()); // positive: bottom row first
    appendLittleEndian<std::uint16_t>(bytes, 1);            // planes
    appendLittleEndian<std::uint16_t>(bytes, 24);           // bits per pixel
    appendLittleEndian<std::uint32_t>(bytes, 0);            // no compression
    appendLittleEndian<std::uint32_t>(bytes, pixelBytes);
    appendLittleEndian<std::int32_t>(bytes, dotsPerMeterX);
    appendLittleEndian<std::int32_t>(bytes, dotsPerMeterY);
    appendLittleEndian<std::uint32_t>(bytes, 0); // colours used
    appendLittleEndian<std::uint32_t>(bytes, 0); // colours important
    return bytes;
}

// One RGB32 row as B, G, R bytes.
void toBgr(const QRgb* __restrict pixels, std::uint8_t* __restrict bgr, int width) {
    if constexpr (std::endian::native == std::endian::little) {
        // 0xffRRGGBB lies in memory as B, G, R, 0xff: the first three bytes are the BMP pixel.
        // Copying them whole takes a third of the instructions of three byte stores.
        for (int x = 0; x < width; ++x)
            std::memcpy(bgr + 3 * x, pixels + x, 3);
    } else {
        for (int x = 0; x < width; ++x) {
            bgr[3 * x] = static_cast<std::uint8_t>(qBlue(pixels[x]));
            bgr[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
            bgr[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixels[x]));
        }
    }
}

// Each row is padded to a multiple of four bytes.
std::int64_t bytesPerRow(int width) {
    // Rounds up to the next multiple of four: a width of 5 gives 15 bytes, padded to 16; a width
    // of 4 gives 12, which stays.
    return (std::int64_t{width} * 3 + 3) / 4 * 4;
}

// The header holds the file size in 32 bits, so headers and padded rows together must not exceed
// that; an empty size is refused too.
bool fitsTheFormat(QSize size) {
    return !size.isEmpty() &&
           fileHeaderBytes + infoHeaderBytes + bytesPerRow(size.width()) * size.height() <=
               std::numeric_limits<std::uint32_t>::max();
}

} // namespace

bool encodeBmp(const QImage& picture, QIODevice& device) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return false;
    // The rows are read in place from the image, without converting or copying it first.
    return encodeBmpRows(
        picture.size(), picture.dotsPerMeterX(), picture.dotsPerMeterY(),
        [&picture](int y) { return reinterpret_cast<const QRgb*>(picture.constScanLine(y)); },
        device);
}

bool encodeBmpRows(QSize size, int dotsPerMeterX, int dotsPerMeterY, const PictureRowSource& row,
                   QIODevice& device) {
    if (!fitsTheFormat(size))
        return false;
    const int width = size.width();
    const int height = size.height();
    const std::int64_t rowBytes = bytesPerRow(width);
    const QByteArray header =
        headers(size, dotsPerMeterX, dotsPerMeterY, static_cast<std::uint32_t>(rowBytes));
    if (device.write(header) != header.size())
        return false;

    // At width 1000 a row takes 3000 bytes, so a block holds 349 rows. A row longer than a block
    // would give 0, hence the minimum of one.
    const int rowsPerBlock = static_cast<int>(std::max<std::int64_t>(1, blockBytes / rowBytes));
    // Zeroed once: toBgr writes only the pixels, so the padding bytes stay zero in every block. A
    // picture lower than one block gets a smaller buffer.
    QByteArray block(static_cast<qsizetype>(rowBytes * std::min(rowsPerBlock, height)), '\0');
    // `bottom` is the number of rows still to write, counted from the top. With height 1000 and
    // 349 rows per block, the blocks take 349, 349 and 302 rows.
    for (int bottom = height; bottom > 0;) {
        const int rows = std::min(rowsPerBlock, bottom);
        auto* out = reinterpret_cast<std::uint8_t*>(block.data());
        // Rows are asked for in descending order, and each is converted before the next is
        // requested.
        for (int y = bottom - 1; y >= bottom - rows; --y, out += rowBytes)
            toBgr(row(y), out, width);
        const qint64 bytes = static_cast<qint64>(rows) * rowBytes;
        if (device.write(block.constData(), bytes) != bytes)
            return false;
        bottom -= rows;
    }
    return true;
}

struct BmpBandWriter::State {
    QIODevice& device;
    QSize size;
    std::int64_t rowBytes = 0;
    // Rows taken so far, counted from the top of the picture.
    int nextRow = 0;
    // Once false it stays false: later addRows calls write nothing, and finish reports the
    // failure.
    bool ok = false;
    QByteArray block;
};

BmpBandWriter::BmpBandWriter(QIODevice& device, QSize size, int dotsPerMeterX, int dotsPerMeterY)
    : m_state(
          std::make_unique<State>(State{device, size, bytesPerRow(size.width()), 0, false, {}})) {
    State& state = *m_state;
    // Returning here leaves `ok` false, so a size or device that cannot be used shows up at the
    // first addRows or at finish.
    if (!fitsTheFormat(size) || device.isSequential())
        return;
    const QByteArray header =
        headers(size, dotsPerMeterX, dotsPerMeterY, static_cast<std::uint32_t>(state.rowBytes));
    state.ok = device.write(header) == header.size();
}

BmpBandWriter::~BmpBandWriter() = default;

bool BmpBandWriter::addRows(const QImage& band) {
    State& state = *m_state;
    const int rows = band.height();
    // A band of another format or width, or one reaching below the picture, spoils the whole file,
    // not just this call.
    if (!state.ok || band.format() != QImage::Format_RGB32 || band.width() != state.size.width() ||
        state.nextRow + rows > state.size.height())
        return state.ok = false;
    // The band's rows lie in the file bottom row first, right below the rows of the bands that
    // come after it.
    state.block.fill('\0', static_cast<qsizetype>(state.rowBytes * rows));
    auto* out = reinterpret_cast<std::uint8_t*>(state.block.data());
    for (int y = rows - 1; y >= 0; --y, out += state.rowBytes)
        toBgr(reinterpret_cast<const QRgb*>(band.constScanLine(y)), out, band.width());
    // With height 100 and bands of 40, 40 and 20 rows, the bands start 60, 20 and 0 rows after the
    // headers.
    const qint64 at = fileHeaderBytes + infoHeaderBytes +
                      state.rowBytes * (state.size.height() - state.nextRow - rows);
    state.ok =
        state.device.seek(at) &&
        state.device.write(state.block.constData(), state.block.size()) == state.block.size();
    state.nextRow += rows;
    return state.ok;
}

bool BmpBandWriter::finish() {
    State& state = *m_state;
    // Fails when rows are missing. The last band lies right after the headers, so the seek moves
    // the device from there to the end of the picture.
    state.ok =
        state.ok && state.nextRow == state.size.height() &&
        state.device.seek(fileHeaderBytes + infoHeaderBytes + state.rowBytes * state.size.height());
    return state.ok;
}
