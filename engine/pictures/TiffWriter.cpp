/*
 * Writes a TIFF page by page, with libtiff reaching the QIODevice through the callbacks below.
 * Each page takes beginPage, which sets its tags, then addRows until the height is reached, then
 * endPage, which writes its directory; finish comes after the last page. The calls share one
 * State, whose ok flag stays false after the first failure, so that later calls refuse to go on.
 */
#include "engine/pictures/TiffWriter.h"

#include "engine/pictures/PictureEncoder.h"

#include <QIODevice>

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

// The handle is the QIODevice pointer given to TIFFClientOpen; the cast back from void must name
// that same type.
QIODevice& deviceOf(thandle_t handle) {
    return *static_cast<QIODevice*>(handle);
}

tsize_t readDevice(thandle_t handle, tdata_t data, tsize_t size) {
    return deviceOf(handle).read(static_cast<char*>(data), size);
}

tsize_t writeDevice(thandle_t handle, tdata_t data, tsize_t size) {
    return deviceOf(handle).write(static_cast<const char*>(data), size);
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence) {
    QIODevice& device = deviceOf(handle);
    // toff_t is unsigned, so a backward offset arrives as a huge number, and the signed cast makes
    // it negative again.
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += device.pos();
    else if (whence == SEEK_END)
        target += device.size();
    // libtiff expects the new absolute position, or -1 as toff_t for a failure.
    return device.seek(target) ? static_cast<toff_t>(target) : static_cast<toff_t>(-1);
}

// The device belongs to the caller, so closing the TIFF leaves it open.
int closeDevice(thandle_t) {
    return 0;
}

toff_t deviceSize(thandle_t handle) {
    return static_cast<toff_t>(deviceOf(handle).size());
}

// Returning 0 says that the file cannot be mapped, so libtiff keeps to the read and seek
// callbacks.
int mapNothing(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

// The target size of a strip before compression, from which beginPage works out the rows per
// strip.
constexpr tsize_t kStripBytes = 1 << 16;
// zlib's level 3: a 100-page document at 300 dpi comes within 1% of the default level's (6)
// size in half its time.
constexpr int kDeflateLevel = 3;

} // namespace

struct TiffWriter::State {
    // Null when opening failed and again after finish, so the destructor does not close twice.
    TIFF* tiff = nullptr;
    bool ok = false;
    bool inPage = false;
    QSize size;
    PictureColour colour = PictureColour::Full;
    int nextRow = 0;
    // One scanline in libtiff's layout. libtiff takes a writable buffer, and its predictor may
    // change the bytes in place, so the picture's own line is not passed.
    std::vector<std::uint8_t> row;
};

TiffWriter::TiffWriter(QIODevice& device) : m_state(std::make_unique<State>()) {
    // libtiff tells of errors on standard error by default; here the write's result says it.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // The device goes in as the handle and is not owned: it must outlive the TIFF, which may still
    // write while it is being closed.
    m_state->tiff = TIFFClientOpen("picture", "w", &device, readDevice, writeDevice, seekDevice,
                                   closeDevice, deviceSize, mapNothing, unmapNothing);
    m_state->ok = m_state->tiff != nullptr;
}

TiffWriter::~TiffWriter() {
    if (m_state->tiff)
        TIFFClose(m_state->tiff);
}

bool TiffWriter::beginPage(QSize size, int dotsPerMeter, PictureColour colour, int pageNumber,
                           int pageCount) {
    State& state = *m_state;
    // An empty size is refused here, which also keeps rowBytes below from being a zero divisor.
    if (!state.ok || state.inPage || size.isEmpty())
        return state.ok = false;
    TIFF* tiff = state.tiff;
    const auto width = static_cast<std::uint32_t>(size.width());
    const auto height = static_cast<std::uint32_t>(size.height());
    const bool mono = colour == PictureColour::Mono;
    const std::uint16_t samples = colour == PictureColour::Full ? 3 : 1;
    // 3780 dots per metre come to 96.012 dpi, and 11811 to just under 300.
    const double dotsPerInch = (dotsPerMeter > 0 ? dotsPerMeter : 3780) * 0.0254;
    // TIFFSetField is variadic and converts nothing, so each value must already have the type
    // libtiff reads for its tag. The page number is stored from 0.
    bool set = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) &&
               TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
               TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
               TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8) &&
               TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
               TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dotsPerInch) &&
               TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dotsPerInch) &&
               TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
               TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
               TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(pageNumber - 1),
                            static_cast<std::uint16_t>(pageCount));
    if (mono) {
        // Fax programs expect a page in one strip, white as 0.
        set = set && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    } else {
        // A strip holds as many whole rows as fit: at 2480 RGB pixels a row is 7440 bytes, so
        // 65536 / 7440 gives 8 rows. A row longer than the target still gets a strip of one. The
        // compression is set before its quality and predictor, which are tags of the deflate
        // codec.
        const tsize_t rowBytes = static_cast<tsize_t>(width) * samples;
        set =
            set &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                         samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
            TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, kDeflateLevel) &&
            TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                         static_cast<std::uint32_t>(std::max<tsize_t>(1, kStripBytes / rowBytes)));
    }
    state.ok = set;
    state.inPage = set;
    state.size = size;
    state.colour = colour;
    state.nextRow = 0;
    // The scanline size follows from the tags just set, so it is asked for after them: 2480 pixels
    // take 310 bytes in Mono and 7440 in RGB.
    state.row.assign(static_cast<std::size_t>(TIFFScanlineSize(tiff)), 0);
    return state.ok;
}

bool TiffWriter::addRows(const QImage& band) {
    State& state = *m_state;
    // A band may not run past the page: with 96 of 100 rows written, one of 8 rows fails the whole
    // writer.
    if (!state.ok || !state.inPage || band.width() != state.size.width() ||
        state.nextRow + band.height() > state.size.height())
        return state.ok = false;
    const QImage rows = state.colour == PictureColour::Full
                            ? band.convertToFormat(QImage::Format_RGB888)
                            : toColour(band, state.colour);
    for (int y = 0; y < rows.height() && state.ok; ++y) {
        const uchar* line = rows.constScanLine(y);
        if (state.colour == PictureColour::Mono) {
            // Qt's Mono has ink as its colour table's black; TIFF's min-is-white wants ink as 1.
            const bool inkIsOne = qGray(rows.color(1)) < qGray(rows.color(0));
            for (std::size_t i = 0; i < state.row.size(); ++i)
                state.row[i] = static_cast<std::uint8_t>(inkIsOne ? line[i] : ~line[i]);
        } else {
            // Qt pads lines to four bytes and libtiff's scanline has no padding: 5 RGB pixels fill
            // 15 bytes of a 16-byte line, and only those 15 are copied.
            std::memcpy(state.row.data(), line, state.row.size());
        }
        state.ok = TIFFWriteScanline(state.tiff, state.row.data(),
                                     static_cast<std::uint32_t>(state.nextRow++), 0) == 1;
    }
    return state.ok;
}

bool TiffWriter::endPage() {
    State& state = *m_state;
    if (!state.ok || !state.inPage || state.nextRow != state.size.height())
        return state.ok = false;
    state.inPage = false;
    // This also starts a new, empty directory, which is why beginPage sets every tag again for
    // each page.
    return state.ok = TIFFWriteDirectory(state.tiff) == 1;
}

bool TiffWriter::finish() {
    State& state = *m_state;
    if (!state.ok || state.inPage || !state.tiff)
        return false;
    // TIFFClose returns nothing, so the flush comes first to learn whether the remaining data
    // could be written.
    state.ok = TIFFFlush(state.tiff) == 1;
    TIFFClose(state.tiff);
    state.tiff = nullptr;
    return state.ok;
}
