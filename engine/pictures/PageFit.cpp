#include "engine/pictures/PageFit.h"

#include <QtMath>

#include <algorithm>

QSize sizeInPageOrientation(QSize size, QSizeF pageSize) {
    const bool pageIsLandscape = pageSize.width() > pageSize.height();
    const bool pageIsPortrait = pageSize.height() > pageSize.width();
    if ((pageIsLandscape && size.height() > size.width()) ||
        (pageIsPortrait && size.width() > size.height()))
        return size.transposed();
    return size;
}

QRect pageAreaInPicture(QSize pictureSize, QSizeF pageSize) {
    const QRect whole(QPoint(0, 0), pictureSize);
    if (pageSize.isEmpty() || pictureSize.isEmpty())
        return whole;
    // The side that limits the scale takes the picture's full length; the other is rounded to
    // the nearest pixel, so an A4 page on an A4-shaped picture still fills it exactly.
    const qreal widthScale = pictureSize.width() / pageSize.width();
    const qreal heightScale = pictureSize.height() / pageSize.height();
    QSize area = pictureSize;
    if (widthScale < heightScale)
        area.setHeight(std::clamp(qRound(pageSize.height() * widthScale), 1, pictureSize.height()));
    else
        area.setWidth(std::clamp(qRound(pageSize.width() * heightScale), 1, pictureSize.width()));
    const QPoint corner((pictureSize.width() - area.width()) / 2,
                        (pictureSize.height() - area.height()) / 2);
    return QRect(corner, area);
}
