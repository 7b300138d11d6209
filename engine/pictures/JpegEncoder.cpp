#include "engine/pictures/JpegEncoder.h"

#include <QIODevice>
#include <QSysInfo>

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int defaultQuality = 75;

struct Density {
    unsigned char unit; // 1: dots per inch, 2: dots per centimetre
    int x;
    int y;
};

// The JFIF resolution as Qt writes it: per inch, unless per centimetre comes closer to the
// picture's dots per metre.
Density jfifDensity(const QImage& picture) {
    const double xInch = picture.dotsPerMeterX() * 2.54 / 100.;
    const double yInch = picture.dotsPerMeterY() * 2.54 / 100.;
    const double xCm = picture.dotsPerMeterX() / 100.;
    const double yCm = picture.dotsPerMeterY() / 100.;
    const double inchError =
        std::abs(xInch - std::round(xInch)) + std::abs(yInch - std::round(yInch));
    const double cmError =
        (std::abs(xCm - std::round(xCm)) + std::abs(yCm - std::round(yCm))) * 2.54;
    if (inchError < cmError)
        return {1, static_cast<int>(std::round(xInch)), static_cast<int>(std::round(yInch))};
    return {2, (picture.dotsPerMeterX() + 50) / 100, (picture.dotsPerMeterY() + 50) / 100};
}

// TurboJPEG always writes a JFIF APP0 segment first, with no resolution (aspect ratio 1:1); this
// puts the picture's resolution into it. False when the header is not the one expected.
bool setJfifDensity(unsigned char* jpeg, unsigned long size, Density density) {
    static constexpr std::array<unsigned char, 11> start{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10,
                                                         'J',  'F',  'I',  'F',  0x00};
    constexpr unsigned long unitOffset = 13;
    if (size < unitOffset + 5 || std::memcmp(jpeg, start.data(), start.size()) != 0)
        return false;
    if (density.x < 0 || density.x > 0xffff || density.y < 0 || density.y > 0xffff)
        return false;
    jpeg[unitOffset] = density.unit;
    jpeg[unitOffset + 1] = static_cast<unsigned char>(density.x >> 8);
    jpeg[unitOffset + 2] = static_cast<unsigned char>(density.x);
    jpeg[unitOffset + 3] = static_cast<unsigned char>(density.y >> 8);
    jpeg[unitOffset + 4] = static_cast<unsigned char>(density.y);
    return true;
}

struct CompressorDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

} // namespace

bool encodeJpeg(const QImage& picture, int quality, QIODevice& device) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32)
        return false;
    const std::unique_ptr<void, CompressorDeleter> compressor(tjInitCompress());
    if (!compressor)
        return false;
    // RGB32 is 0xffRRGGBB in the machine's own byte order.
    const int pixelFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    // Without the accurate DCT flag TurboJPEG takes the fast, less exact one below quality 96;
    // Qt leaves libjpeg's default, the accurate one. (TurboJPEG also obeys TJ_OPTIMIZE,
    // TJ_PROGRESSIVE, TJ_ARITHMETIC and TJ_RESTART in the environment: whoever sets them gets
    // valid JPEGs that differ from Qt's.)
    const int jpegQuality = quality < 0 ? defaultQuality : std::min(quality, 100);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int status =
        tjCompress2(compressor.get(), picture.constBits(), picture.width(),
                    static_cast<int>(picture.bytesPerLine()), picture.height(), pixelFormat,
                    &output, &size, TJSAMP_420, jpegQuality, TJFLAG_ACCURATEDCT);
    const std::unique_ptr<unsigned char, BufferDeleter> jpeg(output);
    if (status != 0 || !jpeg || !setJfifDensity(jpeg.get(), size, jfifDensity(picture)))
        return false;
    const auto length = static_cast<qint64>(size);
    return device.write(reinterpret_cast<const char*>(jpeg.get()), length) == length;
}
