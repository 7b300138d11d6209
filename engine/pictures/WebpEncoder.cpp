#include "engine/pictures/WebpEncoder.h"

#include <QIODevice>
#include <QSysInfo>

#include <webp/encode.h>
#include <webp/types.h>

#include <memory>

namespace {

constexpr float defaultQuality = 75;

struct WebpDeleter {
    void operator()(std::uint8_t* bytes) const { WebPFree(bytes); }
};

} // namespace

bool encodeWebp(const QImage& picture, int quality, bool lossless, QIODevice& device) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32 ||
        picture.width() > WEBP_MAX_DIMENSION || picture.height() > WEBP_MAX_DIMENSION)
        return false;
    // RGB32 is 0xffRRGGBB in the machine's own byte order: B, G, R, A in memory on little-endian
    // machines, which libwebp takes as it is; its alpha, all opaque, is left out of the file.
    QImage bgra = picture;
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        bgra = picture.convertToFormat(QImage::Format_ARGB32).rgbSwapped();
    std::uint8_t* output = nullptr;
    const int stride = static_cast<int>(bgra.bytesPerLine());
    const std::size_t size =
        lossless
            ? WebPEncodeLosslessBGRA(bgra.constBits(), bgra.width(), bgra.height(), stride, &output)
            : WebPEncodeBGRA(bgra.constBits(), bgra.width(), bgra.height(), stride,
                             quality < 0 ? defaultQuality : static_cast<float>(quality), &output);
    const std::unique_ptr<std::uint8_t, WebpDeleter> webp(output);
    if (size == 0 || !webp)
        return false;
    const auto length = static_cast<qint64>(size);
    return device.write(reinterpret_cast<const char*>(webp.get()), length) == length;
}
