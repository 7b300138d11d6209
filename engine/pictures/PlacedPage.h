#pragma once

#include "engine/pictures/EncoderChoices.h"

#include <QImage>
#include <QRect>
#include <QSize>

class PictureStream;

// A page drawn at the size it takes on a white picture, and where on that picture it goes. The
// picture itself need not be made: where the encoder takes rows as they come, the margins are
// added row by row, and no second picture of the full size is held beside the page.
struct PlacedPage {
    // `area`'s size: ARGB32 as drawn, on transparent, laid over white as the picture's rows are
    // made; or RGB32, already on white. Null when the page was not drawn (the picture is white).
    QImage page;
    QSize pictureSize;
    QRect area;
};

// The white picture with the page in its place (the page itself, laid over white in place, when it
// fills the picture: a placed page handed over is not copied); a null image when the picture could
// not be made (too little memory).
QImage pictureOf(PlacedPage placed);

// The same picture in `colour`, as toColour makes it of the whole picture, but made band by band:
// the full-colour picture is never held beside the page and the picture in its colours. (In full
// colour, a page that fills the picture is copied to be laid over white: hand it to pictureOf.)
QImage pictureOf(const PlacedPage& placed, PictureColour colour);

// Row `y` of the picture into `row`, pictureSize's width of pixels: white, with the page's row laid
// over white in its part.
void fillPictureRow(const PlacedPage& placed, int y, QRgb* row);

// The picture's rows, top to bottom, into `stream` in bands as wide as the picture; false once
// the stream refused them or a band could not be made.
bool addPictureRows(const PlacedPage& placed, PictureStream& stream);
