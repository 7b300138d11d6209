#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>

// How large each page's picture is. The fixed sizes draw every page onto one canvas for the
// document (PictureSize); the others give each page a picture of its own size and shape: so many
// dots per inch of the page, or a width or a height in pixels with the page's shape kept.
struct PictureScale {
    enum class Kind { FixedCanvas, DotsPerInch, Width, Height };
    Kind kind = Kind::FixedCanvas;
    int value = 0; // the dots per inch or the pixels; unused for FixedCanvas

    static PictureScale dotsPerInch(int dpi) { return {Kind::DotsPerInch, dpi}; }
    static PictureScale width(int pixels) { return {Kind::Width, pixels}; }
    static PictureScale height(int pixels) { return {Kind::Height, pixels}; }

    bool isFixedCanvas() const { return kind == Kind::FixedCanvas; }
    // "dpi 300", "width 1080", "height 800"; empty for the fixed canvas.
    QString text() const;
    bool operator==(const PictureScale&) const = default;
};

// The picture of a page of `pagePoints` (in points, 1/72 inch, as the page is shown) at a scale
// other than the fixed canvas, each side rounded to the nearest pixel and at least one. An A4
// page at 254 dpi is 2100 x 2970, a Letter page 2159 x 2794.
QSize scaledPageSize(const PictureScale& scale, QSizeF pagePoints);

// The resolution a picture at `scale` says it has, in dots per metre: the dots per inch asked
// for, or 0 where the picture keeps the default.
int scaledDotsPerMeter(const PictureScale& scale);
