/*
 * Writes a PNG as its rows arrive. Creating a PngRowStream writes the signature and the header
 * chunks; each row is then turned into RGB bytes, filtered and compressed, and compressed data
 * leaves in IDAT chunks whenever the buffer fills. finish flushes the rest and closes the file
 * with IEND. Rows are not counted here, so the caller must add exactly as many as the height it
 * gave, from the top down.
 */
#include "engine/pictures/PngEncoder.h"

#include "engine/pictures/PngRowFilter.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// Compressed image data goes out in IDAT chunks of up to this size as it is made.
constexpr std::size_t idatBytes = std::size_t{1} << 20;

void appendBigEndian(QByteArray& bytes, std::uint32_t value) {
    const std::uint32_t bigEndian = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
}

// The type is four letters and the literal's closing null, which is not written.
bool writeChunk(QIODevice& device, const char (&type)[5], const QByteArray& data) {
    QByteArray chunk;
    // Besides the data a chunk has 12 bytes: four each for length, type and checksum.
    chunk.reserve(data.size() + 12);
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    // The checksum covers the type and the data but not the length, so it starts four bytes in.
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.constData()) + 4,
              static_cast<uInt>(data.size() + 4));
    appendBigEndian(chunk, static_cast<std::uint32_t>(crc));
    return device.write(chunk) == chunk.size();
}

bool writeHeader(QIODevice& device, QSize size, int dotsPerMeterX, int dotsPerMeterY) {
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    if (device.write(signature, 8) != 8)
        return false;
    QByteArray header;
    appendBigEndian(header, static_cast<std::uint32_t>(size.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(size.height()));
    // 8 bits per channel, truecolour, deflate, adaptive filtering, not interlaced.
    header.append("\x08\x02\x00\x00\x00", 5);
    QByteArray resolution;
    appendBigEndian(resolution, static_cast<std::uint32_t>(dotsPerMeterX));
    appendBigEndian(resolution, static_cast<std::uint32_t>(dotsPerMeterY));
    resolution.append('\x01'); // per metre
    // pHYs has to stand before the first IDAT chunk, so it is written along with the header.
    return writeChunk(device, "IHDR", header) && writeChunk(device, "pHYs", resolution);
}

// A zlib stream with libpng's settings for image data, writing IDAT chunks as output gathers.
class IdatWriter {
public:
    explicit IdatWriter(QIODevice& device) : m_device(device), m_output(idatBytes) {
        m_ok =
            deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK;
        // Kept apart from m_ok, which a later failure clears: the destructor must still free
        // zlib's state then, but not when it was never set up.
        m_initialised = m_ok;
        resetOutput();
    }
    ~IdatWriter() {
        if (m_initialised)
            deflateEnd(&m_stream);
    }
    // A copy would share zlib's state, and both destructors would free it.
    IdatWriter(const IdatWriter&) = delete;
    IdatWriter& operator=(const IdatWriter&) = delete;

    // Returns once all the input is consumed, so the caller may reuse its buffer for the next row.
    // After a failure m_ok stays false and further calls do nothing.
    bool add(const std::uint8_t* bytes, std::size_t size) {
        m_stream.next_in = const_cast<Bytef*>(bytes);
        m_stream.avail_in = static_cast<uInt>(size);
        while (m_ok && m_stream.avail_in > 0) {
            m_ok = deflate(&m_stream, Z_NO_FLUSH) == Z_OK;
            // A full buffer is emptied at once, so that deflate has room for output at every call.
            if (m_ok && m_stream.avail_out == 0)
                m_ok = flushOutput();
        }
        return m_ok;
    }

    bool finish() {
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        int status = Z_OK;
        // With Z_FINISH, deflate returns Z_OK while it still has output to give and Z_STREAM_END
        // when done. Each full buffer is written and the loop goes on; the end writes the last,
        // partly filled one.
        while (m_ok && status == Z_OK) {
            status = deflate(&m_stream, Z_FINISH);
            m_ok = status == Z_OK || status == Z_STREAM_END;
            if (m_ok && (m_stream.avail_out == 0 || status == Z_STREAM_END))
                m_ok = flushOutput();
        }
        return m_ok;
    }

private:
    void resetOutput() {
        m_stream.next_out = m_output.data();
        m_stream.avail_out = static_cast<uInt>(m_output.size());
    }

    bool flushOutput() {
        const std::size_t size = m_output.size() - m_stream.avail_out;
        // The bytes are wrapped without a copy, which holds because writeChunk is done with them
        // before the buffer is reset. With nothing gathered, no empty chunk is written.
        const bool written =
            size == 0 ||
            writeChunk(m_device, "IDAT",
                       QByteArray::fromRawData(reinterpret_cast<const char*>(m_output.data()),
                                               static_cast<qsizetype>(size)));
        resetOutput();
        return written;
    }

    QIODevice& m_device;
    std::vector<Bytef> m_output;
    z_stream m_stream{};
    bool m_ok = false;
    bool m_initialised = false;
};

// One RGB32 row as R, G, B bytes.
void toRgb(const QRgb* __restrict pixels, std::uint8_t* __restrict rgb, int width) {
    for (int x = 0; x < width; ++x) {
        rgb[3 * x] = static_cast<std::uint8_t>(qRed(pixels[x]));
        rgb[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
        rgb[3 * x + 2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
    }
}

} // namespace

// Members are initialised in the order they are declared, so rowBytes must stay ahead of rgb and
// filter, which are sized by it.
struct PngRowStream::State {
    State(QIODevice& device, int pictureWidth)
        : width(pictureWidth), rowBytes(static_cast<std::size_t>(pictureWidth) * 3), rgb(rowBytes),
          filter(rowBytes), idat(device) {}
    int width;
    std::size_t rowBytes;
    std::vector<std::uint8_t> rgb;
    PngRowFilter filter;
    IdatWriter idat;
};

PngRowStream::PngRowStream(QIODevice& device, QSize size, int dotsPerMeterX, int dotsPerMeterY)
    : m_device(device) {
    // The state is made only after the header is written: a null m_state marks the failure, and
    // addRow and finish then return false.
    if (writeHeader(device, size, dotsPerMeterX, dotsPerMeterY))
        m_state = std::make_unique<State>(device, size.width());
}

// Defined here because State must be a complete type where the unique_ptr destroys it.
PngRowStream::~PngRowStream() = default;

bool PngRowStream::addRow(const QRgb* pixels) {
    if (!m_state)
        return false;
    toRgb(pixels, m_state->rgb.data(), m_state->width);
    // A filtered row is one byte longer than its pixels, as PNG puts the filter type before each
    // row: 100 pixels give 301 bytes.
    return m_state->idat.add(m_state->filter.filter(m_state->rgb.data()), m_state->rowBytes + 1);
}

bool PngRowStream::finish() {
    return m_state && m_state->idat.finish() && writeChunk(m_device, "IEND", QByteArray());
}

bool encodePng(const QImage& picture, QIODevice& device) {
    // The rows are read below as four-byte pixels, so any other format is refused before the
    // device is touched.
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return false;
    PngRowStream stream(device, picture.size(), picture.dotsPerMeterX(), picture.dotsPerMeterY());
    for (int y = 0; y < picture.height(); ++y)
        if (!stream.addRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y))))
            return false;
    return stream.finish();
}
