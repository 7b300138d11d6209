/*
 * Makes one PageJob for each entry in a list of page sizes, with a PDF drawn by makeTestPdf.
 */
#include "tests/engine/ThreeTestPages.h"

#include "tests/engine/TestPdf.h"

QList<PageJob> threeTestPages(const QString& folder, const QString& extension, PictureScale scale,
                              PictureColour colour) {
    const QList<QSizeF> millimetres{{215.9, 279.4}, {279.4, 215.9}, {210, 297}};
    QList<PageJob> pages;
    for (int i = 0; i < millimetres.size(); ++i) {
        PageJob job;
        job.pageNumber = i + 1;
        // Written out, not taken from the list, so the two must change together.
        job.pageCount = 3;
        job.pdfBytes = makeTestPdf(millimetres[i], QRectF(0.5, 0.5, 0.5, 0.5));
        // This has the shape of A4 (840 / 1188 is about 0.707), so the Letter pages differ from it
        // in proportion.
        job.size = QSize(840, 1188);
        job.scale = scale;
        job.encoding.colour = colour;
        job.fileName = folder + QStringLiteral("/%1.%2").arg(i + 1).arg(extension);
        pages << job;
    }
    return pages;
}
