/*
 * Checks the path from a PDF page to a picture file: choosing a format and a picture size, fitting
 * the page into the picture, drawing it and writing the result. Slots ending in _data fill a
 * table, and the slot of the same name runs once per row, reading its values with QFETCH. Drawing
 * goes two ways, one stretching the page to an exact size and one keeping its shape between white
 * margins; both are compared with each other and with pixels worked out here. Tests that write
 * files do so in a temporary directory of their own. The file size limit and the SIGXFSZ handling
 * belong to the whole process, so the test that changes them puts them back for the tests after
 * it.
 */
#include "engine/pictures/PageFit.h"
#include "engine/pictures/PageRenderer.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureSize.h"
#include "engine/pictures/PictureWriter.h"
#include "tests/engine/TestPdf.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <utility>

// Lets QVariant carry the type, which the test table needs for its choices column and QFETCH for
// reading it back.
Q_DECLARE_METATYPE(EncoderChoices)

class PageExportTest : public QObject {
    Q_OBJECT
private slots:
    void theWriterIsChosenByExtensionWithoutRegardToCase_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpg") << "/out/a/1.jpg" << QByteArray("jpg");
        QTest::newRow("JPG") << "/out/a/1.JPG" << QByteArray("jpg");
        QTest::newRow("Png") << "/out/a/1.Png" << QByteArray("png");
        QTest::newRow("bmp") << "/out/a/1.bmp" << QByteArray("bmp");
        // An extension without a writer gives an empty format rather than some default.
        QTest::newRow("unknown") << "/out/a/1.xyz" << QByteArray();
        // The only dot is in the directory's name, so taking whatever follows the last dot of the
        // whole path would go wrong here.
        QTest::newRow("none") << "/out/a.jpg/1" << QByteArray();
    }
    void theWriterIsChosenByExtensionWithoutRegardToCase() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QCOMPARE(writerFormatForFileName(fileName), format);
    }

    // The two arguments fall back separately: 7 is no known size but its 1 still gives landscape,
    // 2970 x 2100, while 2 and -1 are no known orientations and give portrait at the size asked
    // for.
    void sizesOutsideTheTableFallBackToMediumPortrait() {
        QCOMPARE(pictureSize(0, 0), QSize(2100, 2970));
        QCOMPARE(pictureSize(7, 1), QSize(2970, 2100));
        QCOMPARE(pictureSize(1, 2), QSize(4200, 5940));
        QCOMPARE(pictureSize(3, -1), QSize(840, 1188));
    }

    // A file that the system stops in the middle of a write (a disk that fills up: here the
    // process's limit on a file's size, which fails the write after the one it cut short) fails
    // with the system's own reason, in every format, and leaves no file behind.
    void aWriteTheSystemCutsShortFailsWithTheSystemsReason_data() {
        QTest::addColumn<QString>("format");
        for (const char* format : {"jpg", "png", "bmp", "webp"})
            QTest::newRow(format) << format;
    }
    void aWriteTheSystemCutsShortFailsWithTheSystemsReason() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        // Noise, so that no format makes it small.
        QImage picture(400, 300, QImage::Format_RGB32);
        // The fixed seed gives the same noise, and so the same picture, on every run.
        QRandomGenerator noise(7);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, noise.generate() | 0xff000000);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with EFBIG instead, so this has to come before the limit is lowered.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards without special rights.
        rlimit small = saved;
        // In bytes, far below what the noise needs: at three bytes a pixel, 400 x 300 pixels
        // already take 360000.
        small.rlim_cur = 50000;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is only stored here and checked after the limit and the signal are restored,
        // because a failing QVERIFY or QCOMPARE returns from the function at once and would leave
        // later tests under the small limit.
        const Result<> written = writePicture(picture, dir.filePath("1." + format));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        QCOMPARE(written.error().kind, FailureKind::CannotWritePicture);
        QCOMPARE(written.error().systemError, EFBIG);
        QCOMPARE(written.error().detail, systemErrorText(EFBIG));
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would also be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // Three separate causes of failure are tried: a directory that does not exist, a null image
    // and an extension without a writer. The save that succeeds at the end shows that the
    // directory was writable, so the empty listing before it means something.
    void aFailedSaveLeavesNoFileUnderThePagesName() {
        QTemporaryDir dir;
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(!writePicture(picture, dir.filePath("missing/1.png")));
        QVERIFY(!writePicture(QImage(), dir.filePath("1.png")));
        QVERIFY(!writePicture(picture, dir.filePath("1.xyz")));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(writePicture(picture, dir.filePath("1.png")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"1.png"});
    }

    // The page is landscape and the picture portrait, so the page is stretched without regard to
    // its shape. The black rectangle is given in fractions of the page and covers its lower right
    // quarter, which puts its corner at pixel (150, 200); the last two samples lie 10 pixels to
    // either side of it.
    void aPageIsDrawnAtExactlyThePictureSize() {
        const QByteArray pdf = makeTestPdf(QSizeF(297, 210), QRectF(0.5, 0.5, 0.5, 0.5));
        const QImage picture = renderPagePicture(pdf, QSize(300, 400));
        QCOMPARE(picture.size(), QSize(300, 400));
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(picture.pixel(5, 5), qRgb(255, 255, 255));
        QCOMPARE(picture.pixel(295, 395), qRgb(0, 0, 0));
        QCOMPARE(picture.pixel(140, 190), qRgb(255, 255, 255));
        QCOMPARE(picture.pixel(160, 210), qRgb(0, 0, 0));
    }

    // Page sizes in points, as PDFs give them; Word's A4 (11906 x 16838 twips) is a little wider
    // than ISO's but must still fill an A4-shaped picture at every size.
    void aPageTakesTheLargestAreaOfItsShape_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QRect>("area");
        const QSizeF isoA4(595.276, 841.89);
        const QSizeF wordA4(595.3, 841.9);
        // The same shape at three scales: a deviation too small to matter at 840 pixels grows with
        // the picture. Word's A4 at width 4200 comes to a height of about 5939.8, which has to
        // round to the full 5940.
        for (const QSize picture : {QSize(840, 1188), QSize(2100, 2970), QSize(4200, 5940)}) {
            const QByteArray name = QByteArray::number(picture.width());
            QTest::newRow("ISO A4 at " + name) << picture << isoA4 << QRect(QPoint(), picture);
            QTest::newRow("Word's A4 at " + name) << picture << wordA4 << QRect(QPoint(), picture);
            QTest::newRow("Word's A4 landscape at " + name)
                << picture.transposed() << wordA4.transposed()
                << QRect(QPoint(), picture.transposed());
        }
        // The width limits here: 792 * 840 / 612 is 1087.06, so the height is 1087. Of the 101
        // rows left over, 50 go above and 51 below, as the halved margin is rounded down.
        QTest::newRow("Letter") << QSize(840, 1188) << QSizeF(612, 792) << QRect(0, 50, 840, 1087);
        QTest::newRow("Letter, large")
            << QSize(4200, 5940) << QSizeF(612, 792) << QRect(0, 252, 4200, 5435);
        // The height limits here: 612 * 1188 / 1008 is 721.3, so the width is 721, and half of the
        // remaining 119 columns, rounded down, gives 59 on the left.
        QTest::newRow("Legal") << QSize(840, 1188) << QSizeF(612, 1008) << QRect(59, 0, 721, 1188);
        QTest::newRow("Letter landscape")
            << QSize(1188, 840) << QSizeF(792, 612) << QRect(50, 0, 1087, 840);
        QTest::newRow("square") << QSize(840, 1188) << QSizeF(500, 500) << QRect(0, 174, 840, 840);
        // The width would come to about 0.01 pixel; the area is kept at least one pixel wide, so
        // that it is never empty.
        QTest::newRow("a thread") << QSize(840, 1188) << QSizeF(1, 100000)
                                  << QRect(419, 0, 1, 1188);
        // A default QSizeF is not a valid size and has no shape to keep, so the whole picture is
        // the area.
        QTest::newRow("no page") << QSize(840, 1188) << QSizeF() << QRect(0, 0, 840, 1188);
    }
    void aPageTakesTheLargestAreaOfItsShape() {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, page);
        QFETCH(QRect, area);
        QCOMPARE(pageAreaInPicture(picture, page), area);
    }

    // Drawn for real: a page painted black all over covers exactly its area and nothing else,
    // and a square on it stays square, at the page's own orientation.
    void aPageIsDrawnInItsShapeCentredOnWhite_data() {
        QTest::addColumn<QSizeF>("pageMillimetres");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("area");
        // Sizes are in millimetres here, and the Letter and Legal areas are the ones expected
        // above from their sizes in points.
        QTest::newRow("A4") << QSizeF(210, 297) << QSize(840, 1188) << QRect(0, 0, 840, 1188);
        QTest::newRow("Letter") << QSizeF(215.9, 279.4) << QSize(840, 1188)
                                << QRect(0, 50, 840, 1087);
        QTest::newRow("Legal") << QSizeF(215.9, 355.6) << QSize(840, 1188)
                               << QRect(59, 0, 721, 1188);
        QTest::newRow("Letter landscape")
            << QSizeF(279.4, 215.9) << QSize(1188, 840) << QRect(50, 0, 1087, 840);
    }
    void aPageIsDrawnInItsShapeCentredOnWhite() {
        QFETCH(QSizeF, pageMillimetres);
        QFETCH(QSize, picture);
        QFETCH(QRect, area);
        // Non-white pixels' bounds, and whether anything outside them is not white.
        const auto inkBounds = [](const QImage& image) {
            // Starts as a null rectangle, which adds nothing when united with another, so the
            // first inked pixel sets the bounds. An all-white picture returns it still null.
            QRect bounds;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255))
                        bounds |= QRect(x, y, 1, 1);
            return bounds;
        };
        bool drawn = false;
        // The size passed in is portrait for every row; a landscape page has to turn it round by
        // itself, which the size check below confirms.
        const QImage full = renderPageInItsShape(makeTestPdf(pageMillimetres, QRectF(0, 0, 1, 1)),
                                                 QSize(840, 1188), &drawn);
        QVERIFY(drawn);
        QCOMPARE(full.size(), picture);
        QCOMPARE(full.format(), QImage::Format_RGB32);
        QCOMPARE(inkBounds(full), area);
        // The bounds would also match a mere outline, so the middle is looked at as well.
        QCOMPARE(full.pixel(area.center()), qRgb(0, 0, 0));

        // A square of a fifth of the page's width, in its middle.
        const qreal side = pageMillimetres.width() / 5;
        // Position and size are fractions of the page, so the square's width and height differ as
        // fractions. On Letter they are 0.2 and about 0.155, which become 168 pixels each in the
        // 840 x 1087 area; stretched over all 1188 rows the square would be about 184 high.
        const QRectF square((pageMillimetres.width() - side) / 2 / pageMillimetres.width(),
                            (pageMillimetres.height() - side) / 2 / pageMillimetres.height(),
                            side / pageMillimetres.width(), side / pageMillimetres.height());
        const QRect ink =
            inkBounds(renderPageInItsShape(makeTestPdf(pageMillimetres, square), QSize(840, 1188)));
        // One pixel of slack, since the square's edges can fall within a pixel and then ink one
        // more column or row.
        QVERIFY2(qAbs(ink.width() - ink.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(ink.width()).arg(ink.height())));
        QVERIFY(qAbs(ink.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(ink.center().y() - area.center().y()) <= 1);
    }

    // An A4 page fills its picture exactly as when drawn at that size.
    void anA4PageIsDrawnAsAtExactlyThePictureSize() {
        // The ellipse is off centre and its curved edges are partly covered pixels, so a slight
        // shift or change of scale would show in the comparison.
        const QByteArray pdf = makeTestPdfWithEllipse(
            QSizeF(210, 297), QRectF(0.1234, 0.2171, 0.6111, 0.5057), QColor(200, 101, 50));
        QCOMPARE(renderPageInItsShape(pdf, QSize(840, 1188)),
                 renderPagePicture(pdf, QSize(840, 1188)));
    }

    // A page on the fixed canvas goes to the file without the picture being made whole: the file
    // is the very one its whole picture makes, margins, band edges and the page's place alike.
    void aPlacedPageWritesTheFileItsWholePictureWrites_data() {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("format");
        QTest::addColumn<EncoderChoices>("choices");
        const QRectF ellipse(0.1234, 0.2171, 0.6111, 0.5057);
        const QList<std::pair<const char*, EncoderChoices>> colours = {
            {"", {}},
            {" gray", {false, PictureColour::Gray}},
            {" mono", {false, PictureColour::Mono}},
        };
        // Each format is crossed with each colour choice and five documents. Letter and Legal
        // leave margins above and below or at the sides, landscape turns the picture, A4 leaves no
        // margin, and the last cannot be drawn at all yet must still give the same file both ways.
        for (const char* format : {"jpg", "png", "bmp", "webp"}) {
            for (const auto& [colourName, choices] : colours) {
                const QString suffix = QString::fromLatin1(format);
                QTest::addRow("Letter %s%s", format, colourName)
                    << makeTestPdfWithEllipse(QSizeF(215.9, 279.4), ellipse, QColor(200, 101, 50))
                    << suffix << choices;
                QTest::addRow("Legal %s%s", format, colourName)
                    << makeTestPdfWithEllipse(QSizeF(215.9, 355.6), ellipse, QColor(20, 101, 250))
                    << suffix << choices;
                QTest::addRow("Letter landscape %s%s", format, colourName)
                    << makeTestPdfWithEllipse(QSizeF(279.4, 215.9), ellipse, QColor(90, 200, 30))
                    << suffix << choices;
                QTest::addRow("A4 %s%s", format, colourName)
                    << makeTestPdfWithEllipse(QSizeF(210, 297), ellipse, QColor(0, 0, 0)) << suffix
                    << choices;
                QTest::addRow("not drawn %s%s", format, colourName)
                    << QByteArray("%PDF-1.4 garbage") << suffix << choices;
            }
        }
    }
    void aPlacedPageWritesTheFileItsWholePictureWrites() {
        QFETCH(QByteArray, pdf);
        QFETCH(QString, format);
        QFETCH(EncoderChoices, choices);
        // Gives empty bytes when the file cannot be opened. Two unreadable files would therefore
        // compare equal, which is why the whole picture's file is first checked not to be empty.
        const auto fileBytes = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTemporaryDir dir;
        const PlacedPage placed = placePageInItsShape(pdf, QSize(840, 1188));
        const QString streamed = dir.filePath(QStringLiteral("streamed.") + format);
        const QString whole = dir.filePath(QStringLiteral("whole.") + format);
        // Both calls use the same quality and choices, so any difference in the bytes comes from
        // the way the rows were supplied.
        QVERIFY(writePicture(placed, streamed, 90, choices).has_value());
        QVERIFY(writePicture(renderPageInItsShape(pdf, QSize(840, 1188)), whole, 90, choices)
                    .has_value());
        QVERIFY(!fileBytes(whole).isEmpty());
        QVERIFY(fileBytes(streamed) == fileBytes(whole));
    }

    // A page that cannot be drawn leaves the whole picture white, in the page's orientation.
    void anUndrawablePageLeavesItsPictureWhite() {
        // Starts as true, so the check below passes only if the call itself sets it to false.
        bool drawn = true;
        const QImage picture =
            renderPageInItsShape(QByteArray("%PDF-1.4 garbage"), QSize(40, 60), &drawn);
        QVERIFY(!drawn);
        QCOMPARE(picture.size(), QSize(40, 60));
        QImage white(40, 60, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(picture, white);
    }

    // Curved edges come out of the PDF renderer partly transparent; each
    // channel over white is c * a / 255 + 255 - a, rounded to nearest. Widths that are no
    // multiple of four have pixels left over after whole blocks.
    void aPageIsLaidOverWhiteRoundedToNearest_data() {
        // In blocks of four, these widths leave 1, 0, 3 and 1 pixels over; the last has no whole
        // block at all.
        QTest::addColumn<QSize>("size");
        QTest::newRow("301 x 203") << QSize(301, 203);
        QTest::newRow("300 x 200") << QSize(300, 200);
        QTest::newRow("7 x 5") << QSize(7, 5);
        QTest::newRow("1 x 9") << QSize(1, 9);
    }
    void aPageIsLaidOverWhiteRoundedToNearest() {
        QFETCH(QSize, size);
        const QByteArray pdf = makeTestPdfWithEllipse(
            QSizeF(297, 210), QRectF(0.1234, 0.2171, 0.6111, 0.5057), QColor(200, 101, 50));
        // ARGB32 holds colours not multiplied by their alpha, which is the form the formula below
        // takes as its c.
        const QImage page =
            renderPageOnTransparent(pdf, size).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(page.size(), size);

        QImage expected(size, QImage::Format_RGB32);
        int partlyCovered = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb colour = page.pixel(x, y);
                const int alpha = qAlpha(colour);
                partlyCovered += alpha > 0 && alpha < 255;
                // With channel 101 and alpha 128, (101 * 128 + 255 * 127) / 255 is 177.7, which
                // gives 178; cutting the fraction off would give 177. Alpha 0 gives white and
                // alpha 255 leaves the channel as it is.
                const auto over = [alpha](int channel) {
                    return qRound((channel * alpha + 255.0 * (255 - alpha)) / 255.0);
                };
                expected.setPixel(
                    x, y, qRgb(over(qRed(colour)), over(qGreen(colour)), over(qBlue(colour))));
            }
        }
        // Makes sure that the two large sizes really contain blended pixels, without which the
        // comparison would not test the rounding. The tiny sizes need not have any.
        if (size.width() > 100)
            QVERIFY(partlyCovered > 0);
        QCOMPARE(renderPagePicture(pdf, size), expected);

        // A placed page is laid over white only as its picture's rows are made: in the rows
        // streamed to PNG, in the picture made whole, with margins on every side and with none.
        QTemporaryDir dir;
        // The margins are left, top, right and bottom, all different so that a mix-up of sides
        // shows. A 7 x 5 page then sits at (3, 2) in a 15 x 8 picture.
        for (const QMargins margins : {QMargins(3, 2, 5, 1), QMargins()}) {
            const QRect area(QPoint(margins.left(), margins.top()), size);
            // Put together by hand from the transparent page, so the margins can be chosen freely
            // instead of following from the page's shape.
            const PlacedPage placed{page, size.grownBy(margins), area};
            QImage picture(placed.pictureSize, QImage::Format_RGB32);
            picture.fill(Qt::white);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    picture.setPixel(area.x() + x, area.y() + y, expected.pixel(x, y));
            // Both rounds write to this same name, so the second save has to replace the first
            // file, whose picture is of another size.
            const QString streamed = dir.filePath(QStringLiteral("streamed.png"));
            QVERIFY(writePicture(placed, streamed).has_value());
            // PNG loses nothing, so the pixels can be compared exactly. The conversion is needed
            // because images of different formats do not compare equal, and the loaded one need
            // not be RGB32.
            QCOMPARE(QImage(streamed).convertToFormat(QImage::Format_RGB32), picture);
            QCOMPARE(pictureOf(placed), picture);
        }
    }
};

// Supplies main, which runs the private slots in the order they are declared. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PageExportTest)
#include "tst_page_export.moc"
