#pragma once

#include <QFont>
#include <QRect>

// Dialog templates give positions in units of the dialog font's average character cell, so the
// layout keeps its proportions whatever the font and screen resolution.
struct DialogBaseUnits {
    int x = 0; // average character width in pixels
    int y = 0; // character height in pixels
};

DialogBaseUnits dialogBaseUnits(const QFont& font);

// Maps a rectangle given as x, y, width, height in dialog units to pixels. The edges are mapped
// rather than the size, so neighbouring controls never overlap by a rounding pixel.
QRect dialogUnitsToPixels(const QRect& dialogUnits, DialogBaseUnits base);
