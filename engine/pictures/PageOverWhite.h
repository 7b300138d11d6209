#pragma once

#include <QImage>

// Qt PDF draws a page on a transparent background, non-premultiplied: formats without alpha
// (JPEG, BMP) would show it on black, so the page is laid over white, each channel rounded to
// nearest.

// `width` pixels of a page's row laid over white into `row` (which may be the page's own row).
void layRowOverWhite(const QRgb* page, QRgb* row, int width);

// The ARGB32 page laid over white in place, as an RGB32 picture: working in place needs no second
// picture of the full size.
QImage laidOverWhite(QImage page);
