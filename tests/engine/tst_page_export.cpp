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
};

QTEST_MAIN(PageExportTest)
#include "tst_page_export.moc"
