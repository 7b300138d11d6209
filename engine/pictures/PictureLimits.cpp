#include "engine/pictures/PictureLimits.h"

#include <QLocale>

#include <limits>

int mostPictureSide(const QString& format) {
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        return 65535;
    if (format == QLatin1String("webp"))
        return 16383;
    return std::numeric_limits<std::int32_t>::max();
}

QString whyPictureCannotBeMade(QSize size, const QString& format) {
    const QLocale english(QLocale::English);
    const int side = mostPictureSide(format);
    if (size.width() > side || size.height() > side)
        return QStringLiteral("the picture would be %1 x %2 pixels, over the %3 pixels a side "
                              "that %4 allows")
            .arg(size.width())
            .arg(size.height())
            .arg(english.toString(side))
            .arg(format.toUpper());
    if (static_cast<std::int64_t>(size.width()) * size.height() > kMostPicturePixels)
        return QStringLiteral("the picture would be %1 x %2 pixels, over the %3 pixels (1 GiB "
                              "to draw) that one picture may have")
            .arg(size.width())
            .arg(size.height())
            .arg(english.toString(static_cast<qlonglong>(kMostPicturePixels)));
    return {};
}
