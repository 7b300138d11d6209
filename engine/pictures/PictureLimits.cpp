/*
 * Judges a picture by its size and format alone: first by the longest side the format can hold,
 * then by its total of pixels, so one over both limits is reported for its side.
 */
#include "engine/pictures/PictureLimits.h"

#include <limits>

int mostPictureSide(const QString& format) {
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        return 65535;
    if (format == QLatin1String("webp"))
        return 16383;
    // PNG, BMP and any other name get the largest int, which no side can exceed.
    return std::numeric_limits<std::int32_t>::max();
}

FailureReason whyPictureCannotBeMade(QSize size, const QString& format, const QString& picture) {
    const auto refused = [&](FailureCause cause, std::int64_t limit) {
        FailureReason reason =
            FailureReason::about(FailureKind::CannotWritePicture, picture, cause);
        reason.number = static_cast<int>(limit);
        reason.pictureSize = size;
        reason.pictureFormat = format;
        return reason;
    };
    const int side = mostPictureSide(format);
    if (size.width() > side || size.height() > side)
        return refused(FailureCause::PictureSideTooLong, side);
    // Multiplied in 64 bits: 65,535 x 65,535 is 4,294,836,225, more than a 32-bit int holds.
    if (static_cast<std::int64_t>(size.width()) * size.height() > kMostPicturePixels)
        return refused(FailureCause::PictureTooManyPixels, kMostPicturePixels);
    return {};
}
