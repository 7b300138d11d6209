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
    QImage page; // RGB32 of `area`'s size; null when the page was not drawn (the picture is white)
    QSize pictureSize;
    QRect area;
};

// The white picture with the page in its place (the page itself when it fills the picture); a
// null image when the picture could not be made (too little memory).
QImage pictureOf(const PlacedPage& placed);

// The same picture in `colour`, as toColour makes it of the whole picture, but made band by band:
// the full-colour picture is never held beside the page and the picture in its colours.
QImage pictureOf(const PlacedPage& placed, PictureColour colour);

// Row `y` of the picture into `row`, pictureSize's width of pixels: white, with the page's row over
// its part.
void fillPictureRow(const PlacedPage& placed, int y, QRgb* row);

// The picture's rows, top to bottom, into `stream` in bands as wide as the picture; false once
// the stream refused them or a band could not be made.
bool addPictureRows(const PlacedPage& placed, PictureStream& stream);
