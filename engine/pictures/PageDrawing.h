#pragma once

#include "engine/pictures/PictureScale.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// How a page, given as the bytes of a one-page PDF, becomes pixels: what every picture of a page,
// alone or on a long picture or a sheet, is drawn through.

// The size of the page's picture: on the fixed canvas, `canvas` turned to the page's own
// orientation; at another scale, the page's own size at `scale` (bytes that are no PDF are
// measured as an A4 page).
QSize pagePictureSize(const QByteArray& pdfBytes, QSize canvas, const PictureScale& scale);

// Draws the page onto a white RGB32 picture of `pictureSize` as pagePictureSize gave it: on the
// fixed canvas as large as fits, centred; at another scale filling it, the picture saying the
// dots per inch asked for. `drawn` tells whether the page was drawn (it is white otherwise); a
// null image means the picture could not be made (too little memory).
QImage drawPagePicture(const QByteArray& pdfBytes, QSize pictureSize, const PictureScale& scale,
                       bool* drawn);
