#pragma once

#include <QImage>
#include <QRect>

// Writes `number` in dark grey, centred in `area` of the RGB32 `band`, from blocky digits three
// cells wide and five tall scaled to the area's height. Sheets are also made by the command line,
// which has no font system to draw text with; digits are all a page number needs.
void drawPageNumber(QImage& band, QRect area, int number);
