/*
 * Checks how a scale and a page's size in points become a picture size, which sizes are refused,
 * and what exportPage then writes. The first two tests call scaledPageSize and
 * whyPictureCannotBeMade directly with tables of sizes. The others build a PageJob, run it through
 * exportPage and look at the returned reason and at the files in a temporary folder.
 */
#include "engine/pictures/PageExport.h"
#include "engine/pictures/PagePointSize.h"
#include "engine/pictures/PictureLimits.h"
#include "engine/pictures/PictureScale.h"
#include "tests/engine/RecordingNotifier.h"
#include "tests/engine/TestPdf.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A point is 1/72 inch, so 210 mm is 210 / 25.4 * 72 = 595.276 points.
constexpr QSizeF a4Points(595.276, 841.89);
constexpr QSizeF letterPoints(612, 792);

} // namespace

Q_DECLARE_METATYPE(PictureScale)

class PictureScaleTest : public QObject {
    Q_OBJECT
private slots:
    void eachPageGetsThePictureOfItsOwnShape_data() {
        QTest::addColumn<PictureScale>("scale");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QSize>("picture");
        const QSizeF a4Landscape = a4Points.transposed();
        // 254 dots per inch are 10 per millimetre, so 210 x 297 mm gives 2100 x 2970.
        QTest::newRow("A4 at 254 dpi")
            << PictureScale::dotsPerInch(254) << a4Points << QSize(2100, 2970);
        QTest::newRow("Letter at 254 dpi")
            << PictureScale::dotsPerInch(254) << letterPoints << QSize(2159, 2794);
        QTest::newRow("landscape A4 at 254 dpi")
            << PictureScale::dotsPerInch(254) << a4Landscape << QSize(2970, 2100);
        QTest::newRow("A4 at 300 dpi")
            << PictureScale::dotsPerInch(300) << a4Points << QSize(2480, 3508);
        QTest::newRow("Letter at 72 dpi")
            << PictureScale::dotsPerInch(72) << letterPoints << QSize(612, 792);
        QTest::newRow("A4 1000 wide") << PictureScale::width(1000) << a4Points << QSize(1000, 1414);
        QTest::newRow("landscape A4 1000 wide")
            << PictureScale::width(1000) << a4Landscape << QSize(1000, 707);
        // The given side is kept and the other is rounded: 1000 * 612 / 792 = 772.7 becomes 773.
        QTest::newRow("Letter 1000 tall")
            << PictureScale::height(1000) << letterPoints << QSize(773, 1000);
        // No upper limit applies at this step, so a height of a million pixels comes back as it
        // is; whyPictureCannotBeMade is what refuses sizes.
        QTest::newRow("a strip keeps a pixel")
            << PictureScale::width(10) << QSizeF(1, 100000) << QSize(10, 1000000);
        // The height would be 10 / 100000 of a pixel and round to 0, so it is raised to 1.
        QTest::newRow("a thread keeps a pixel")
            << PictureScale::width(10) << QSizeF(100000, 1) << QSize(10, 1);
        // A default QSizeF is invalid, and the answer is then an invalid QSize, with no pixel made
        // up for it.
        QTest::newRow("no page") << PictureScale::width(10) << QSizeF() << QSize();
    }
    void eachPageGetsThePictureOfItsOwnShape() {
        QFETCH(PictureScale, scale);
        QFETCH(QSizeF, page);
        QFETCH(QSize, picture);
        QCOMPARE(scaledPageSize(scale, page), picture);
    }

    void picturesOverTheFormatOrTheMemoryBoundAreRefused_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("refused");
        QTest::newRow("jpg at its limit") << QSize(65535, 100) << "jpg" << false;
        QTest::newRow("jpg one wider") << QSize(65536, 100) << "jpg" << true;
        QTest::newRow("jpg one taller") << QSize(100, 65536) << "jpg" << true;
        QTest::newRow("png taller than jpg allows") << QSize(100, 70000) << "png" << false;
        // 16384 * 16384 is 268,435,456 pixels, which at 4 bytes each is 1 GiB. The bound itself is
        // allowed; one more row is not.
        QTest::newRow("at the memory bound") << QSize(16384, 16384) << "png" << false;
        QTest::newRow("over the memory bound") << QSize(16384, 16385) << "png" << true;
    }
    void picturesOverTheFormatOrTheMemoryBoundAreRefused() {
        QFETCH(QSize, size);
        QFETCH(QString, format);
        QFETCH(bool, refused);
        const FailureReason why = whyPictureCannotBeMade(size, format, "/out/1." + format);
        QCOMPARE(why.isFailure(), refused);
        if (refused) {
            QCOMPARE(why.kind, FailureKind::CannotWritePicture);
            QCOMPARE(why.subject, "/out/1." + format);
            QCOMPARE(why.pictureSize, size);
        }
    }

    // Letter and landscape pages, written through exportPage as a batch writes them: the
    // picture has the page's own shape, says its resolution, and shows the page.
    void aPageIsWrittenAtItsOwnSize_data() {
        QTest::addColumn<QSizeF>("pageMillimetres");
        QTest::addColumn<PictureScale>("scale");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("Letter at 100 dpi")
            << QSizeF(215.9, 279.4) << PictureScale::dotsPerInch(100) << QSize(850, 1100);
        // 500 * 215.9 / 279.4 = 386.4, so the height is 386.
        QTest::newRow("landscape Letter 500 wide")
            << QSizeF(279.4, 215.9) << PictureScale::width(500) << QSize(500, 386);
    }
    void aPageIsWrittenAtItsOwnSize() {
        QFETCH(QSizeF, pageMillimetres);
        QFETCH(PictureScale, scale);
        QFETCH(QSize, picture);
        QTemporaryDir dir;
        PageJob job;
        job.pageNumber = 1;
        job.pdfBytes = makeTestPdf(pageMillimetres, QRectF(0.5, 0.5, 0.5, 0.5));
        // Neither row expects this size, so the test shows that the scale decides and not
        // job.size.
        job.size = QSize(840, 1188);
        job.scale = scale;
        job.fileName = dir.filePath("1.png");
        RecordingNotifier notifier;
        QVERIFY(!exportPage(job, notifier).isFailure());
        const QImage written(job.fileName);
        QCOMPARE(written.size(), picture);
        QCOMPARE(written.pixel(2, 2), qRgb(255, 255, 255));
        QCOMPARE(written.pixel(picture.width() - 3, picture.height() - 3), qRgb(0, 0, 0));
        // PNG stores whole pixels per metre: 100 dpi is kept as 3937, which gives 99.9998 and
        // needs rounding. For a width scale the value counts pixels, so there is no resolution to
        // compare.
        if (scale.kind == PictureScale::Kind::DotsPerInch)
            QCOMPARE(qRound(written.dotsPerMeterX() * 0.0254), scale.value);
    }

    void aPageTooLargeForItsFormatIsRefusedBeforeItIsDrawn() {
        QTemporaryDir dir;
        PageJob job;
        job.pageNumber = 3;
        // A strip of paper: 60,000 pixels wide gives it a height no JPEG can hold.
        job.pdfBytes = makeTestPdf(QSizeF(10, 200), QRectF(0, 0, 1, 1));
        // The width alone would fit a JPEG, but the height becomes 60000 * 200 / 10 = 1,200,000.
        job.scale = PictureScale::width(60000);
        job.fileName = dir.filePath("3.jpg");
        RecordingNotifier notifier;
        const FailureReason failure = exportPage(job, notifier);
        QCOMPARE(failure.kind, FailureKind::CannotWritePicture);
        QVERIFY2(failure.english().contains("65,535"), qPrintable(failure.english()));
        QVERIFY(!pictureWritten(failure));
        // Hidden files are listed too, so a temporary file left behind would also fail the test.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void bytesThatAreNoPdfAreMeasuredAsA4AndWrittenWhite() {
        QCOMPARE(pagePointSize("not a pdf"), QSizeF());
        QTemporaryDir dir;
        PageJob job;
        job.pageNumber = 1;
        job.pdfBytes = "not a pdf";
        job.scale = PictureScale::width(100);
        job.fileName = dir.filePath("1.png");
        RecordingNotifier notifier;
        // The job reports the page as not drawn and yet leaves a white picture. Without a measured
        // size it takes the shape of A4: 100 * 297 / 210 = 141.4, so 141 rows.
        QCOMPARE(exportPage(job, notifier).kind, FailureKind::PageNotDrawn);
        QCOMPARE(QImage(job.fileName).size(), QSize(100, 141));
    }
};

QTEST_MAIN(PictureScaleTest)
#include "tst_picture_scale.moc"
