/*
 * Checks the WebP and TIFF output and the reduction to grey or black and white by reading the
 * results back with libwebp and libtiff rather than with the engine's own code. testPicture feeds
 * the WebP checks, which decodeWebp turns back into an image. The TIFF checks run three test pages
 * through writeLaidOutPictures and have readTiff list what the file holds, page by page. Limits
 * and failure reasons are checked next to the encoder that has to respect them.
 */
#include "engine/pictures/LaidOutPictures.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureLimits.h"
#include "engine/pictures/WebpEncoder.h"
#include "tests/engine/RecordingNotifier.h"
#include "tests/engine/TestPdf.h"
#include "tests/engine/ThreeTestPages.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>
#include <webp/decode.h>

#include <memory>
#include <vector>

namespace {

// Each channel follows its own pattern, so swapped channels or shifted rows change the picture.
// Pixel (40, 30) is 280 % 256 = 24 red, 150 green and 1200 % 256 = 176 blue.
QImage testPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * y) % 256));
    return picture;
}

QImage decodeWebp(const QByteArray& bytes) {
    int width = 0;
    int height = 0;
    // libwebp allocates the pixels and they must go back through WebPFree. A failed decode gives
    // null, which becomes a null image.
    std::unique_ptr<std::uint8_t, decltype(&WebPFree)> pixels(
        WebPDecodeBGRA(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size()), &width, &height),
        &WebPFree);
    if (!pixels)
        return {};
    // This QImage only borrows the decoded buffer. The conversion makes a picture with pixels of
    // its own, which is needed because the buffer is freed on return.
    return QImage(pixels.get(), width, height, width * 4, QImage::Format_ARGB32)
        .convertToFormat(QImage::Format_RGB32);
}

struct TiffPage {
    QSize size;
    int compression = 0;
    int bitsPerSample = 0;
    // Stays null when libtiff cannot decode the page, while the other fields still hold what its
    // tags say.
    QImage pixels;
};

// Every page of a TIFF file, read back with libtiff.
QList<TiffPage> readTiff(const QString& path) {
    QList<TiffPage> pages;
    std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(TIFFOpen(qPrintable(path), "r"), &TIFFClose);
    if (!tiff)
        return pages;
    // TIFFOpen has already read the first directory, so the body runs before TIFFReadDirectory
    // moves on. That call returns 0 after the last page and ends the loop.
    do {
        TiffPage page;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint16_t compression = 0;
        std::uint16_t bits = 0;
        // TIFFGetField writes through untyped pointers, so each variable must have the exact width
        // of its tag's value: 32 bits for the sides, 16 for compression and bits.
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        // A file may leave this tag out; the defaulted call then fills in the standard's value of
        // 1.
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        page.size = QSize(static_cast<int>(width), static_cast<int>(height));
        page.compression = compression;
        page.bitsPerSample = bits;
        std::vector<std::uint32_t> rgba(static_cast<std::size_t>(width) * height);
        // Asks for the top row first, as QImage stores it. The plain TIFFReadRGBAImage puts the
        // bottom row first and would turn the page upside down.
        if (TIFFReadRGBAImageOriented(tiff.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT,
                                      0)) {
            page.pixels = QImage(page.size, QImage::Format_RGB32);
            for (std::uint32_t y = 0; y < height; ++y)
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint32_t p = rgba[y * width + x];
                    page.pixels.setPixel(static_cast<int>(x), static_cast<int>(y),
                                         qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
                }
        }
        pages << page;
    } while (TIFFReadDirectory(tiff.get()));
    return pages;
}

} // namespace

Q_DECLARE_METATYPE(PictureColour)

class PictureFormatsTest : public QObject {
    Q_OBJECT
private slots:
    void webpIsLosslessWhenAskedAndCloseOtherwise() {
        const QImage picture = testPicture(QSize(61, 47));
        QBuffer lossless;
        lossless.open(QIODevice::WriteOnly);
        QVERIFY(encodePicture(picture, "webp", lossless, -1, {true, PictureColour::Full}));
        QCOMPARE(decodeWebp(lossless.data()), picture);
        QBuffer lossy;
        lossy.open(QIODevice::WriteOnly);
        QVERIFY(encodePicture(picture, "webp", lossy, 90));
        // At quality 90 the pixels may differ from the source, so only the size is compared.
        QCOMPARE(decodeWebp(lossy.data()).size(), picture.size());
        QCOMPARE(writerFormatForFileName("/out/a/1.WebP"), QByteArray("webp"));
    }

    void webpRefusesWhatItCannotHold() {
        // WebP holds at most 16383 pixels a side, so this is one too many; a width of 1 keeps the
        // picture small.
        QImage tall(1, 16384, QImage::Format_RGB32);
        tall.fill(Qt::white);
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        QVERIFY(!encodeWebp(tall, -1, false, file));
        // The same limit is also known before anything is drawn, and the reason carries the limit
        // and the refused size for the message.
        const FailureReason refused =
            whyPictureCannotBeMade(QSize(10, 16384), "webp", "/out/1.webp");
        QCOMPARE(refused.cause, FailureCause::PictureSideTooLong);
        QCOMPARE(refused.number, 16383);
        QCOMPARE(refused.pictureSize, QSize(10, 16384));
        QVERIFY(!whyPictureCannotBeMade(QSize(10, 16383), "webp", "/out/1.webp").isFailure());
    }

    // Black and white keeps the light grey of thin strokes drawn small as ink, and takes light
    // shading to paper.
    void blackAndWhiteKeepsThinStrokes_data() {
        QTest::addColumn<int>("grey");
        QTest::addColumn<bool>("ink");
        QTest::newRow("black") << 0 << true;
        // A cut halfway, at 128, would lose this grey. The rows together put the threshold above
        // 180 and no higher than 230.
        QTest::newRow("a thin stroke's edge") << 180 << true;
        QTest::newRow("light shading") << 230 << false;
        QTest::newRow("white") << 255 << false;
    }
    void blackAndWhiteKeepsThinStrokes() {
        QFETCH(int, grey);
        QFETCH(bool, ink);
        QImage picture(9, 3, QImage::Format_RGB32);
        picture.fill(qRgb(grey, grey, grey));
        const QImage mono = toColour(picture, PictureColour::Mono);
        QCOMPARE(mono.format(), QImage::Format_Mono);
        // pixel() looks the bit up in the colour table, so the check holds whichever bit value
        // stands for black.
        QCOMPARE(qGray(mono.pixel(4, 1)) < 128, ink);
        QCOMPARE(toColour(picture, PictureColour::Gray).format(), QImage::Format_Grayscale8);
    }

    // Every page of a document in one TIFF, each at its own size, read back with libtiff.
    void aTiffHoldsEveryPage_data() {
        QTest::addColumn<PictureColour>("colour");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("bits");
        QTest::newRow("colour") << PictureColour::Full << int(COMPRESSION_ADOBE_DEFLATE) << 8;
        QTest::newRow("grey") << PictureColour::Gray << int(COMPRESSION_ADOBE_DEFLATE) << 8;
        // Fax group 4 compression works on two-level pictures only, hence one bit per sample here
        // against eight for the others.
        QTest::newRow("black and white") << PictureColour::Mono << int(COMPRESSION_CCITTFAX4) << 1;
    }
    void aTiffHoldsEveryPage() {
        QFETCH(PictureColour, colour);
        QFETCH(int, compression);
        QFETCH(int, bits);
        QTemporaryDir dir;
        RecordingNotifier notifier;
        QList<int> drawn;
        const LaidOutPictures laid = writeLaidOutPictures(
            threeTestPages(dir.path(), "tiff", PictureScale::width(200), colour), PageLayout(),
            "tiff", notifier, [&](const PageJob& job) { drawn << job.pageNumber; });
        QVERIFY2(!laid.failure.isFailure(), qPrintable(laid.failure.english()));
        QCOMPARE(laid.files, QStringList{kMultiPageTiffName});
        // The callback must come once for each page, in page order.
        QCOMPARE(drawn, (QList<int>{1, 2, 3}));
        const QList<TiffPage> pages = readTiff(dir.filePath(kMultiPageTiffName));
        QCOMPARE(pages.size(), 3);
        const QList<QSize> sizes{{200, 259}, {200, 155}, {200, 283}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pages[i].size, sizes[i]);
            QCOMPARE(pages[i].compression, compression);
            QCOMPARE(pages[i].bitsPerSample, bits);
            // White near the top left and black near the bottom right would show a page that is
            // flipped, or a black and white one that is inverted.
            QCOMPARE(pages[i].pixels.pixel(3, 3), qRgb(255, 255, 255));
            QCOMPARE(pages[i].pixels.pixel(sizes[i].width() - 3, sizes[i].height() - 3),
                     qRgb(0, 0, 0));
        }
    }

    void aLongTiffIsOnePictureInStrips() {
        QTemporaryDir dir;
        RecordingNotifier notifier;
        PageLayout layout;
        layout.kind = PageLayout::Kind::Long;
        const LaidOutPictures laid = writeLaidOutPictures(
            threeTestPages(dir.path(), "tiff", PictureScale::width(200), PictureColour::Gray),
            layout, "tiff", notifier, {});
        QVERIFY2(!laid.failure.isFailure(), qPrintable(laid.failure.english()));
        const QList<TiffPage> pages = readTiff(dir.filePath("long-1.tiff"));
        QCOMPARE(pages.size(), 1);
        // The pages are stacked with 8 pixels between them: 259 + 8 + 155 + 8 + 283 = 713 rows.
        QCOMPARE(pages[0].size, QSize(200, 259 + 8 + 155 + 8 + 283));
        // Row 263 lies in the first gap, which covers rows 259 to 266. The colour is compared as
        // grey because the file was written in grey.
        QCOMPARE(qGray(pages[0].pixels.pixel(100, 259 + 4)), qGray(kGapColour));
    }
};

QTEST_MAIN(PictureFormatsTest)
#include "tst_picture_formats.moc"
