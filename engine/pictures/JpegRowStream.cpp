/*
 * Compresses a picture to JPEG one row at a time through libjpeg, so that memory holds a block of
 * output rather than the picture. The constructor connects libjpeg's error and output callbacks to
 * the stream's State and starts compression; addRow then feeds single rows, top to bottom, and
 * finish closes the file. The callbacks find the State again through client_data and pass full
 * blocks to the device. A failure at any step clears `ok`, after which libjpeg is only called
 * again to be destroyed.
 */
#include "engine/pictures/JpegRowStream.h"

#include <QIODevice>
#include <QSysInfo>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int defaultQuality = 75;
constexpr std::size_t outputBytes = std::size_t{1} << 16;

} // namespace

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// call that failed, which then marks the stream failed. Nothing with a destructor lives between
// the setjmp and the library's call.
struct JpegRowStream::State {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf failed{};
    QIODevice* device = nullptr;
    std::vector<JOCTET> output = std::vector<JOCTET>(outputBytes);
    bool ok = false;
    bool created = false;

    static State& of(j_common_ptr info) { return *static_cast<State*>(info->client_data); }
    static void fail(j_common_ptr info) { std::longjmp(of(info).failed, 1); }
    static void silent(j_common_ptr, int) {}
    static void startOutput(j_compress_ptr info) {
        State& state = of(reinterpret_cast<j_common_ptr>(info));
        state.destination.next_output_byte = state.output.data();
        state.destination.free_in_buffer = state.output.size();
    }
    // libjpeg calls this when the buffer is full, so the whole of it is written, whatever
    // free_in_buffer says. Returning TRUE promises room again, hence the reset first.
    static boolean emptyOutput(j_compress_ptr info) {
        State& state = of(reinterpret_cast<j_common_ptr>(info));
        const auto size = static_cast<qint64>(state.output.size());
        if (state.device->write(reinterpret_cast<const char*>(state.output.data()), size) != size)
            fail(reinterpret_cast<j_common_ptr>(info));
        startOutput(info);
        return TRUE;
    }
    static void endOutput(j_compress_ptr info) {
        State& state = of(reinterpret_cast<j_common_ptr>(info));
        // Only the used part of the last block is left to write: with 65000 of the 65536 bytes
        // free, 536 go out.
        const auto size =
            static_cast<qint64>(state.output.size() - state.destination.free_in_buffer);
        if (state.device->write(reinterpret_cast<const char*>(state.output.data()), size) != size)
            fail(reinterpret_cast<j_common_ptr>(info));
    }
};

namespace {

bool start(JpegRowStream::State& state, QSize size, int quality, int dotsPerInch) {
    // A jump target is valid only while the function that set it is still running, so start,
    // writeRow and end each set their own.
    if (setjmp(state.failed) != 0)
        return false;
    jpeg_create_compress(&state.compressor);
    state.created = true;
    jpeg_compress_struct& info = state.compressor;
    // Creating the compressor zeroes the struct except for `err` and `client_data`, so the
    // destination can only be set afterwards.
    info.dest = &state.destination;
    info.image_width = static_cast<JDIMENSION>(size.width());
    info.image_height = static_cast<JDIMENSION>(size.height());
    info.input_components = 4;
    // RGB32 is 0xffRRGGBB in the machine's own byte order.
    info.in_color_space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // The defaults depend on in_color_space and overwrite the settings below, so this call stays
    // between them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality < 0 ? defaultQuality : std::min(quality, 100), TRUE);
    info.dct_method = JDCT_ISLOW;
    if (dotsPerInch > 0 && dotsPerInch <= 0xffff) {
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(dotsPerInch);
        info.Y_density = static_cast<UINT16>(dotsPerInch);
    }
    jpeg_start_compress(&info, TRUE);
    return true;
}

bool writeRow(JpegRowStream::State& state, const QRgb* pixels) {
    if (setjmp(state.failed) != 0)
        return false;
    auto row = reinterpret_cast<JSAMPROW>(const_cast<QRgb*>(pixels));
    // A row beyond the picture's height only raises a warning in libjpeg and returns 0, which
    // counts as failure here.
    return jpeg_write_scanlines(&state.compressor, &row, 1) == 1;
}

bool end(JpegRowStream::State& state) {
    if (setjmp(state.failed) != 0)
        return false;
    // Finishing before every row has been given is an error to libjpeg, so a short picture returns
    // false.
    jpeg_finish_compress(&state.compressor);
    return true;
}

} // namespace

JpegRowStream::JpegRowStream(QIODevice& device, QSize size, int quality, int dotsPerInch)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.device = &device;
    state.compressor.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = &State::fail;
    state.errors.emit_message = &State::silent;
    state.compressor.client_data = &state;
    state.destination.init_destination = &State::startOutput;
    state.destination.empty_output_buffer = &State::emptyOutput;
    state.destination.term_destination = &State::endOutput;
    state.ok = start(state, size, quality, dotsPerInch);
}

JpegRowStream::~JpegRowStream() {
    if (m_state->created)
        jpeg_destroy_compress(&m_state->compressor);
}

bool JpegRowStream::addRow(const QRgb* pixels) {
    m_state->ok = m_state->ok && writeRow(*m_state, pixels);
    return m_state->ok;
}

bool JpegRowStream::finish() {
    m_state->ok = m_state->ok && end(*m_state);
    return m_state->ok;
}
