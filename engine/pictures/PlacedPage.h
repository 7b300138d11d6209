#pragma once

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

// The picture's rows, top to bottom, into `stream` in bands as wide as the picture; false once
// the stream refused them or a band could not be made.
bool addPictureRows(const PlacedPage& placed, PictureStream& stream);
