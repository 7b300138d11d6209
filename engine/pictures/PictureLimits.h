#pragma once

#include "common/FailureReason.h"

#include <QSize>
#include <QString>

#include <cstdint>

// The largest picture the program makes: 2^28 pixels, 1 GiB as it is drawn (four bytes a
// pixel). A page asked for larger is refused before it is drawn, rather than failing for memory
// half-way or taking the machine's memory from the other documents of the batch.
inline constexpr std::int64_t kMostPicturePixels = std::int64_t{1} << 28;

// The longest side a picture file of `format` ("jpg", "png", "bmp", "webp") can have: 65,535
// pixels for JPEG, whose header holds each side in 16 bits, 16,383 for WebP (14 bits); PNG and
// BMP hold 31 bits.
int mostPictureSide(const QString& format);

// Why the picture `picture` of `size` cannot be made in `format` (CannotWritePicture, with the
// size and the limit it is over), or no failure when it can.
FailureReason whyPictureCannotBeMade(QSize size, const QString& format, const QString& picture);
