#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>

// `size`, width and height swapped when it lies the other way than a page of `pageSize`.
QSize sizeInPageOrientation(QSize size, QSizeF pageSize);

// Where a page of `pageSize` goes on a picture of `pictureSize`: at the largest scale that fits,
// its own shape kept, centred (a pixel left over goes to the right or bottom margin). A page as
// wide for its height as the picture, to the nearest pixel, fills it; an empty page size fills
// it too.
QRect pageAreaInPicture(QSize pictureSize, QSizeF pageSize);
