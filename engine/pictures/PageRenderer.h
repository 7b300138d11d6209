#pragma once

#include "engine/pictures/PlacedPage.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>

// Draws a page, given as the bytes of a one-page PDF, stretched to exactly `size` onto a white
// RGB32 picture, without its comments. Bytes that are not a PDF leave the picture white, and so
// does a page that cannot be drawn at that size; `drawn`, when given, tells whether the page was
// drawn. A null image means that the picture itself could not be made (too little memory).
QImage renderPagePicture(const QByteArray& pdfBytes, QSize size, bool* drawn = nullptr);

// The page as Qt PDF draws it, stretched to `size` on a transparent background, before it is
// laid over white; a null image when the bytes are not a PDF with a page.
QImage renderPageOnTransparent(const QByteArray& pdfBytes, QSize size);

// Draws the page onto a white picture of `size` turned to the page's own orientation (a page
// wider than tall gets the wider of the two sizes, a page taller than wide the taller; a square
// page, and bytes that are no PDF, keep `size`), at the largest scale that keeps the page's
// shape, centred: a page of another shape than the picture leaves white margins at two sides.
// `drawn` and a null image as for renderPagePicture.
QImage renderPageInItsShape(const QByteArray& pdfBytes, QSize size, bool* drawn = nullptr);

// The same page drawn at the size it takes on that picture, with where it goes, without making
// the picture itself.
PlacedPage placePageInItsShape(const QByteArray& pdfBytes, QSize size, bool* drawn = nullptr);
