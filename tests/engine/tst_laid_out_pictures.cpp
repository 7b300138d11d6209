/*
 * Checks how pages laid out together, on long pictures, on grid sheets or in one TIFF, come out in
 * size, place and bytes. The plan is tested alone, from bare sizes with nothing drawn, then the
 * writers that take a picture band by band, then whole runs of writeLaidOutPictures into a
 * temporary folder. Where bytes matter, a reference is built the plain way from whole images and
 * the two files are compared, so a change that reaches just one of the two paths shows. No state
 * is shared between tests: each makes the folder, pages and notifier it needs.
 */
#include "engine/pictures/LaidOutPictures.h"
#include "engine/pictures/PageDrawing.h"
#include "engine/pictures/PageLayout.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureLimits.h"
#include "engine/pictures/PictureStream.h"
#include "engine/pictures/PictureWriter.h"
#include "engine/pictures/TiffWriter.h"
#include "tests/engine/RecordingNotifier.h"
#include "tests/engine/TestPdf.h"
#include "tests/engine/ThreeTestPages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <limits>

namespace {

// Passed as the pixel bound where a plan must not be split for memory, which leaves the height
// limits alone to decide.
constexpr qint64 kNoBound = std::numeric_limits<qint64>::max();

// A maxHeight of 0 sets no limit of the caller's own: three pages then make one picture 3551 high,
// bounded just by the format's height and the pixel bound.
PageLayout layoutOf(PageLayout::Kind kind, int maxHeight = 0, int columns = 4) {
    PageLayout layout;
    layout.kind = kind;
    layout.maxHeight = maxHeight;
    layout.columns = columns;
    return layout;
}

QList<QSize> sizesOf(const QList<PlannedPicture>& pictures) {
    QList<QSize> sizes;
    for (const PlannedPicture& picture : pictures)
        sizes << picture.size;
    return sizes;
}

// Writes through to another device and cannot seek, like a pipe.
class SequentialDevice : public QIODevice {
public:
    // The target is held by reference and must outlive this device. It is opened separately,
    // before anything is written through.
    explicit SequentialDevice(QIODevice& target) : m_target(target) {}
    // This is what makes the device a pipe: QIODevice refuses to seek on a sequential device, so a
    // writer that must go back to an earlier place cannot.
    bool isSequential() const override { return true; }

protected:
    // QIODevice leaves readData pure virtual, so it has to exist; -1 reports an error to whoever
    // tries to read.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        return m_target.write(data, length);
    }

private:
    QIODevice& m_target;
};

// A file that cannot be opened gives empty bytes, the same as an empty file, so a caller comparing
// two results must also check that one of them is not empty.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The long picture of `pages` made the plain way: each page's whole picture drawn, then copied
// to its place on grey.
QImage longPictureOfWholePages(const QList<PageJob>& pages, const QString& format) {
    QList<QSize> sizes;
    for (const PageJob& job : pages)
        sizes << pagePictureSize(job.pdfBytes, job.size, job.scale);
    const QList<PlannedPicture> planned =
        planPictures(sizes, layoutOf(PageLayout::Kind::Long), mostPictureSide(format), kNoBound);
    // The reference stands for exactly one picture. A plan of none or several gives a null image,
    // whose width of 0 fails the caller's width check.
    if (planned.size() != 1)
        return {};
    QImage picture(planned.first().size, QImage::Format_RGB32);
    picture.fill(kGapColour);
    for (const PictureBand& band : planned.first().bands)
        for (const LaidOutPage& laid : band.pages) {
            const PageJob& job = pages[laid.page];
            // Drawn at the planned size, so that the picture has the same pixels as its place and
            // nothing is scaled when it is copied.
            const QImage page = drawPagePicture(job.pdfBytes, laid.area.size(), job.scale, nullptr);
            // Copied row by row, since the two images differ in width and so in bytes per line.
            // The offset counts QRgb pixels while the length counts bytes, four to a pixel, so the
            // page must be a 32-bit image too.
            for (int y = 0; y < page.height(); ++y)
                std::memcpy(
                    reinterpret_cast<QRgb*>(picture.scanLine(band.top + laid.area.y() + y)) +
                        laid.area.x(),
                    page.constScanLine(y), static_cast<std::size_t>(page.width()) * 4);
        }
    return picture;
}

} // namespace

// Needed for these types to be columns of a test table and to be fetched with QFETCH. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(PageLayout)
Q_DECLARE_METATYPE(PictureColour)

class LaidOutPicturesTest : public QObject {
    Q_OBJECT
private slots:
    // Page pictures (a portrait page 1000 x 1414, a landscape one 1000 x 707) and the pictures
    // they are laid out on.
    void picturesAreSizedAndSplitAtPages_data() {
        QTest::addColumn<PageLayout>("layout");
        QTest::addColumn<QList<QSize>>("pages");
        QTest::addColumn<int>("mostHeight");
        QTest::addColumn<qint64>("mostPixels");
        QTest::addColumn<QList<QSize>>("pictures");
        const QSize portrait(1000, 1414);
        const QSize landscape(1000, 707);
        const QList<QSize> three{portrait, landscape, portrait};
        QTest::newRow("long, three pages")
            << layoutOf(PageLayout::Kind::Long) << three << 65535 << kNoBound
            << QList<QSize>{{1000, 1414 + 707 + 1414 + 2 * 8}};
        // The first two pages take 1414 + 8 + 707 = 2129 rows. The third would bring that to 3551,
        // over 2200, so it starts a new picture, and no gap is left at the split.
        QTest::newRow("long, split where --max-height is passed")
            << layoutOf(PageLayout::Kind::Long, 2200) << three << 65535 << kNoBound
            << QList<QSize>{{1000, 1414 + 8 + 707}, {1000, 1414}};
        // The limit is inclusive: 2129 rows under a limit of 2129 stay together.
        QTest::newRow("long, exactly at --max-height")
            << layoutOf(PageLayout::Kind::Long, 2129) << three << 65535 << kNoBound
            << QList<QSize>{{1000, 2129}, {1000, 1414}};
        // A page is never cut to fit. 1414 is over 1000 already, so the page stands alone, and 707
        // + 8 + 1414 is over as well, so the landscape page does too.
        QTest::newRow("long, a page taller than --max-height alone")
            << layoutOf(PageLayout::Kind::Long, 1000) << three << 65535 << kNoBound
            << QList<QSize>{{1000, 1414}, {1000, 707}, {1000, 1414}};
        // 42 pages take 64134 + 328 = 64462 rows. One more adds 1535 and makes 65997, over 65535,
        // so 100 pages split into 42, 42 and 16.
        QTest::newRow("long, split where the format ends")
            << layoutOf(PageLayout::Kind::Long) << QList<QSize>(100, QSize(1080, 1527)) << 65535
            << kNoBound
            << QList<QSize>{{1080, 42 * 1527 + 41 * 8},
                            {1080, 42 * 1527 + 41 * 8},
                            {1080, 16 * 1527 + 15 * 8}};
        // The bound is on pixels, here 2,200,000: a picture of 1000 x 2129 fits and one of 1000 x
        // 3551 does not. The split falls where a height limit of 2200 puts it.
        QTest::newRow("long, held whole, split at the memory bound")
            << layoutOf(PageLayout::Kind::Long) << three << 65535 << qint64(1000) * 2200
            << QList<QSize>{{1000, 1414 + 8 + 707}, {1000, 1414}};
        QTest::newRow("long, narrower pages centred on the widest")
            << layoutOf(PageLayout::Kind::Long) << QList<QSize>{{707, 1000}, {1414, 1000}} << 65535
            << kNoBound << QList<QSize>{{1414, 2008}};
        const int cellWidth = 1000;
        // A row is the cell, its label and the gap below it. A sheet therefore is one gap on top
        // plus its rows, 8 + rows * rowHeight.
        const int rowHeight = 1414 + labelHeight(portrait) + 8;
        QTest::newRow("grid, 4 columns")
            << layoutOf(PageLayout::Kind::Grid) << QList<QSize>(6, portrait) << 65535 << kNoBound
            << QList<QSize>{{4 * cellWidth + 5 * 8, 8 + 2 * rowHeight}};
        // Three pages under four columns make a sheet three cells wide, 3000 + 4 * 8 = 3032, with
        // no empty column.
        QTest::newRow("grid, fewer pages than columns")
            << layoutOf(PageLayout::Kind::Grid) << three << 65535 << kNoBound
            << QList<QSize>{{3 * cellWidth + 4 * 8, 8 + rowHeight}};
        // The limit holds exactly two rows, so five pages in two columns put four on the first
        // sheet and one on the second. That last sheet keeps the width of two cells although it
        // has a single page.
        QTest::newRow("grid=2, sheets split at rows")
            << layoutOf(PageLayout::Kind::Grid, 8 + 2 * rowHeight, 2) << QList<QSize>(5, portrait)
            << 65535 << kNoBound
            << QList<QSize>{{2 * cellWidth + 3 * 8, 8 + 2 * rowHeight},
                            {2 * cellWidth + 3 * 8, 8 + rowHeight}};
        // No pages plan no pictures at all, rather than one empty picture.
        QTest::newRow("no pages") << layoutOf(PageLayout::Kind::Long) << QList<QSize>{} << 65535
                                  << kNoBound << QList<QSize>{};
    }
    void picturesAreSizedAndSplitAtPages() {
        QFETCH(PageLayout, layout);
        QFETCH(QList<QSize>, pages);
        QFETCH(int, mostHeight);
        QFETCH(qint64, mostPixels);
        QFETCH(QList<QSize>, pictures);
        const QList<PlannedPicture> planned = planPictures(pages, layout, mostHeight, mostPixels);
        QCOMPARE(sizesOf(planned), pictures);
        int placed = 0;
        for (const PlannedPicture& picture : planned)
            for (const PictureBand& band : picture.bands)
                for (const LaidOutPage& page : band.pages) {
                    // Counting up across pictures and bands proves that the pages keep their order
                    // and that none is left out or placed twice.
                    QCOMPARE(page.page, placed++);
                    QCOMPARE(page.area.size(), pages[page.page]);
                    // A page's area is relative to its band, so the band's top is added before it
                    // is compared with the picture's bounds.
                    QVERIFY(
                        QRect(QPoint(), picture.size).contains(page.area.translated(0, band.top)));
                }
        QCOMPARE(placed, pages.size());
    }

    // Streamed rows make the file the whole picture makes.
    void aStreamedPictureIsThePictureInBands_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << "png";
        QTest::newRow("jpg") << "jpg";
        QTest::newRow("bmp") << "bmp";
    }
    void aStreamedPictureIsThePictureInBands() {
        QFETCH(QString, format);
        QImage picture(37, 53, QImage::Format_RGB32);
        // The pattern differs from pixel to pixel and row to row, so a lost, repeated or swapped
        // row is noticed. qRgb keeps the low eight bits: y * 5 is 260 in the last row and is
        // stored as 4.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 7, y * 5, (x * y) % 256));
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        const auto stream = openPictureStream(format, file, picture.size(), 90, 0);
        QVERIFY(stream);
        // Bands of 20, 1 and 32 rows make up the 53. They are uneven on purpose of the check, one
        // being a single row, as a writer may not count on equal bands.
        QVERIFY(stream->addRows(picture.copy(0, 0, 37, 20)));
        QVERIFY(stream->addRows(picture.copy(0, 20, 37, 1)));
        QVERIFY(stream->addRows(picture.copy(0, 21, 37, 32)));
        QVERIFY(stream->finish());
        // Brought to the format of the source image, so that the comparison is about pixels and
        // not about how the decoder stores them.
        const QImage read = QImage::fromData(file.data()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(read.size(), picture.size());
        if (format == "jpg") {
            // Lossy: close, not equal.
            int worst = 0;
            // The largest difference in green over all pixels stands for the loss. Rows in the
            // wrong place would differ by far more than 40 somewhere.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    worst = std::max(
                        worst, std::abs(qGreen(read.pixel(x, y)) - qGreen(picture.pixel(x, y))));
            QVERIFY2(worst < 40, qPrintable(QString::number(worst)));
        } else {
            QCOMPARE(read, picture);
        }
        // Byte for byte the file of the whole picture, as the gathered one was.
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        QVERIFY(encodePicture(picture, format.toLatin1(), whole, 90));
        if (format != "jpg")
            QVERIFY(file.data() == whole.data());
    }

    // A BMP holds its bottom row first: band by band it can only be written where its rows can be
    // put in their places, and onto a device that cannot seek it fails instead of writing the
    // rows in the wrong order.
    void aBmpInBandsNeedsADeviceThatSeeks() {
        // Two of the picture's four rows: the top half, which a BMP stores last, so its place in
        // the file lies beyond rows that have not come yet.
        QImage band(5, 2, QImage::Format_RGB32);
        band.fill(Qt::red);
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        SequentialDevice pipe(bytes);
        pipe.open(QIODevice::WriteOnly);
        const auto stream = openPictureStream("bmp", pipe, QSize(5, 4), -1, 0);
        // Opening succeeds even on a pipe; the refusal comes with the first rows.
        QVERIFY(stream);
        QVERIFY(!stream->addRows(band));
        QVERIFY(!stream->finish());
        // Not even a header has gone out, so the receiver is not left with the start of a broken
        // file.
        QVERIFY(bytes.data().isEmpty());
    }

    // Pages on the fixed canvas go onto long pictures and into a multi-page TIFF without their
    // whole pictures being made: the files are the very ones the whole pictures make. The
    // portrait pages are narrower than the landscape one, so both a page centred on grey and a
    // page as wide as the picture are covered, each with white margins of its own.
    void onTheFixedCanvasTheFilesAreThoseOfTheWholePages_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<PictureColour>("colour");
        for (const char* format : {"png", "bmp", "tiff"}) {
            QTest::addRow("%s", format) << format << PictureColour::Full;
            QTest::addRow("%s gray", format) << format << PictureColour::Gray;
            QTest::addRow("%s mono", format) << format << PictureColour::Mono;
        }
    }
    void onTheFixedCanvasTheFilesAreThoseOfTheWholePages() {
        QFETCH(QString, format);
        QFETCH(PictureColour, colour);
        QTemporaryDir dir;
        const QList<PageJob> pages = threeTestPages(dir.path(), format, PictureScale(), colour);
        RecordingNotifier notifier;
        const bool tiff = format == "tiff";
        const LaidOutPictures laid = writeLaidOutPictures(
            pages, layoutOf(tiff ? PageLayout::Kind::Pages : PageLayout::Kind::Long), format,
            notifier, {});
        QVERIFY2(!laid.failure.isFailure(), qPrintable(laid.failure.english()));
        QCOMPARE(laid.files.size(), 1);
        QByteArray whole;
        if (tiff) {
            QBuffer file(&whole);
            file.open(QIODevice::ReadWrite);
            TiffWriter writer(file);
            // The reference TIFF takes each page whole in a single addRows. The order is
            // beginPage, rows, endPage for each page, then finish once after the last.
            for (const PageJob& job : pages) {
                const QImage page = drawPagePicture(
                    job.pdfBytes, pagePictureSize(job.pdfBytes, job.size, job.scale), job.scale,
                    nullptr);
                QVERIFY(writer.beginPage(page.size(), 0, colour, job.pageNumber, job.pageCount));
                QVERIFY(writer.addRows(page));
                QVERIFY(writer.endPage());
            }
            QVERIFY(writer.finish());
        } else {
            const QImage picture = longPictureOfWholePages(pages, format);
            // The width of the landscape page, the widest of the three, so the portrait pages have
            // grey beside them. A null reference fails here too.
            QCOMPARE(picture.width(), 1188);
            const QString path = dir.filePath("whole." + format);
            QVERIFY(writePicture(picture, path, -1, pages.first().encoding).has_value());
            whole = fileBytes(path);
        }
        // Without this, two files that could not be read would compare as equal.
        QVERIFY(!whole.isEmpty());
        QVERIFY(fileBytes(dir.filePath(laid.files.first())) == whole);
    }

    void aLongPictureStacksThePagesWithGreyBetween() {
        QTemporaryDir dir;
        const QList<PageJob> pages = threeTestPages(dir.path(), "png", PictureScale::width(400));
        RecordingNotifier notifier;
        QList<int> drawn;
        const LaidOutPictures laid =
            writeLaidOutPictures(pages, layoutOf(PageLayout::Kind::Long), "png", notifier,
                                 [&](const PageJob& job) { drawn << job.pageNumber; });
        QVERIFY2(!laid.failure.isFailure(), qPrintable(laid.failure.english()));
        QCOMPARE(laid.files, QStringList{"long-1.png"});
        QCOMPARE(laid.pictures, 1);
        // The callback is told of each page once, in document order.
        QCOMPARE(drawn, (QList<int>{1, 2, 3}));
        const QImage picture(dir.filePath("long-1.png"));
        // Letter 400 x 518, landscape Letter 400 x 309, A4 400 x 566.
        QCOMPARE(picture.size(), QSize(400, 518 + 8 + 309 + 8 + 566));
        QCOMPARE(picture.pixel(2, 2), qRgb(255, 255, 255));
        // Three pixels in from the page's bottom right corner, 400 - 3 and 518 - 3. White at the
        // top left and black here together show that the page is neither shifted nor turned.
        QCOMPARE(picture.pixel(397, 515), qRgb(0, 0, 0));
        // The gap takes rows 518 to 525; this pixel lies in the middle of it.
        QCOMPARE(picture.pixel(200, 518 + 4), kGapColour);
        QCOMPARE(picture.pixel(2, 518 + 8 + 2), qRgb(255, 255, 255));
        QCOMPARE(picture.pixel(397, 518 + 8 + 306), qRgb(0, 0, 0));
        QCOMPARE(picture.pixel(200, 518 + 8 + 309 + 4), kGapColour);
        QCOMPARE(picture.pixel(397, picture.height() - 3), qRgb(0, 0, 0));
        QVERIFY(notifier.messages.isEmpty());
    }

    void sheetsNumberTheirPages() {
        QTemporaryDir dir;
        const QList<PageJob> pages = threeTestPages(dir.path(), "png", PictureScale::width(100));
        RecordingNotifier notifier;
        const LaidOutPictures laid = writeLaidOutPictures(
            pages, layoutOf(PageLayout::Kind::Grid, 0, 2), "png", notifier, {});
        QVERIFY2(!laid.failure.isFailure(), qPrintable(laid.failure.english()));
        QCOMPARE(laid.files, QStringList{"grid-1.png"});
        const QImage sheet(dir.filePath("grid-1.png"));
        // Cells as large as the A4 page (595 x 842 points as the PDF has it), 100 x 142, with
        // the numbers' band under them.
        const int cell = 142;
        const int label = labelHeight(QSize(100, cell));
        // Three pages in two columns take two rows, the fourth cell staying empty. The width is 2
        // * 100 + 3 * 8 = 224.
        QCOMPARE(sheet.size(), QSize(2 * 100 + 3 * 8, 8 + 2 * (cell + label + 8)));
        // Something dark in each number's band, nothing in the empty cell's.
        const auto inkIn = [&](QRect area) {
            // QRect::bottom() and right() are the last row and column inside the area, hence <= in
            // both loops.
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(sheet.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inkIn(QRect(8, 8 + cell, 100, label)));
        // The second column begins at 8 + 100 + 8 = 116.
        QVERIFY(inkIn(QRect(116, 8 + cell, 100, label)));
        QVERIFY(inkIn(QRect(8, 8 + cell + label + 8 + cell, 100, label)));
        // The fourth cell is searched whole, picture and label, so neither a page nor a number may
        // appear there.
        QVERIFY(!inkIn(QRect(116, 8 + cell + label + 8, 100, cell + label)));
    }

    void aPageTooLargeFailsTheDocumentBeforeAnythingIsDrawn() {
        QTemporaryDir dir;
        // At 60000 wide a Letter page is about 77,600 high, more than the 65,535 the message must
        // name.
        QList<PageJob> pages = threeTestPages(dir.path(), "jpg", PictureScale::width(60000));
        RecordingNotifier notifier;
        int drawn = 0;
        const LaidOutPictures laid =
            writeLaidOutPictures(pages, layoutOf(PageLayout::Kind::Long), "jpg", notifier,
                                 [&](const PageJob&) { ++drawn; });
        QCOMPARE(laid.failure.kind, FailureKind::CannotWritePicture);
        QVERIFY2(laid.failure.english().contains("65,535"), qPrintable(laid.failure.english()));
        QCOMPARE(drawn, 0);
        QCOMPARE(laid.pictures, 0);
        // Hidden files are listed as well, so a part file left behind would be found.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void aPageThatCannotBeDrawnIsWhiteAndFailsTheDocument() {
        QTemporaryDir dir;
        QList<PageJob> pages = threeTestPages(dir.path(), "png", PictureScale::width(100));
        // Page 2 loses its PDF and the others stay good, so one bad page is seen not to stop the
        // rest.
        pages[1].pdfBytes = "not a pdf";
        RecordingNotifier notifier;
        const LaidOutPictures laid =
            writeLaidOutPictures(pages, layoutOf(PageLayout::Kind::Long), "png", notifier, {});
        QCOMPARE(laid.failure.kind, FailureKind::PageNotDrawn);
        // The failure carries the page number counted from 1, not the index 1 used above.
        QCOMPARE(laid.failure.number, 2);
        QCOMPARE(laid.pictures, 1);
        // Measured as A4: 100 x 141, white (the A4 page's PDF says 595 x 842 points: 142).
        const QImage picture(dir.filePath("long-1.png"));
        QCOMPARE(picture.height(), 129 + 8 + 141 + 8 + 142);
        // Near the bottom right corner, the corner where drawn test pages are black, so white here
        // means nothing was drawn.
        QCOMPARE(picture.pixel(95, 129 + 8 + 136), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(LaidOutPicturesTest)
#include "tst_laid_out_pictures.moc"
