#include "PageRenderer.h"
#include "PictureEncoder.h"
#include "PictureSize.h"
#include "PictureWriter.h"
#include "TestPdf.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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
        QTest::newRow("unknown") << "/out/a/1.xyz" << QByteArray();
        QTest::newRow("none") << "/out/a.jpg/1" << QByteArray();
    }
    void theWriterIsChosenByExtensionWithoutRegardToCase() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QCOMPARE(writerFormatForFileName(fileName), format);
    }

    void sizesOutsideTheTableFallBackToMediumPortrait() {
        QCOMPARE(pictureSize(0, 0), QSize(2100, 2970));
        QCOMPARE(pictureSize(7, 1), QSize(2970, 2100));
        QCOMPARE(pictureSize(1, 2), QSize(4200, 5940));
        QCOMPARE(pictureSize(3, -1), QSize(840, 1188));
    }

    void aFailedSaveLeavesNoFileUnderThePagesName() {
        QTemporaryDir dir;
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(!savePicture(picture, dir.filePath("missing/1.png")));
        QVERIFY(!savePicture(QImage(), dir.filePath("1.png")));
        QVERIFY(!savePicture(picture, dir.filePath("1.xyz")));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(savePicture(picture, dir.filePath("1.png")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"1.png"});
    }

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

    // Curved edges come out of the PDF renderer partly transparent; each
    // channel over white is c * a / 255 + 255 - a, rounded to nearest. Widths that are no
    // multiple of four have pixels left over after whole blocks.
    void aPageIsLaidOverWhiteRoundedToNearest_data() {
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
                const auto over = [alpha](int channel) {
                    return qRound((channel * alpha + 255.0 * (255 - alpha)) / 255.0);
                };
                expected.setPixel(
                    x, y, qRgb(over(qRed(colour)), over(qGreen(colour)), over(qBlue(colour))));
            }
        }
        if (size.width() > 100)
            QVERIFY(partlyCovered > 0);
        QCOMPARE(renderPagePicture(pdf, size), expected);
    }
};

QTEST_MAIN(PageExportTest)
#include "tst_page_export.moc"
