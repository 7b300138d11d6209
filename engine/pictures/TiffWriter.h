#pragma once

#include "engine/pictures/EncoderChoices.h"

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

// A TIFF of one or more pages written with libtiff onto `device` (which must also read and seek:
// libtiff links each page's directory to the one before), each page row by row as its rows come:
// RGB or 256 greys compressed with deflate in strips, black and white (thresholded as toColour
// does) with CCITT Group 4, as fax and archive programs take it.
class TiffWriter {
public:
    explicit TiffWriter(QIODevice& device);
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    // Begins page `pageNumber` (from 1) of `pageCount` (0 when unknown), of `size`, at
    // `dotsPerMeter` (0 for 96 dpi), in `colour`.
    bool beginPage(QSize size, int dotsPerMeter, PictureColour colour, int pageNumber,
                   int pageCount);
    // The page's next rows, RGB32, as wide as the page.
    bool addRows(const QImage& band);
    // Ends the page: every row must have come.
    bool endPage();
    // Ends the file. False when anything failed on the way.
    bool finish();

    struct State;

private:
    std::unique_ptr<State> m_state;
};
