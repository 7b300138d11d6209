/*
 * Checks encodePicture against Qt's own QImageWriter, by bytes where they must be equal and by
 * decoded pixels or size elsewhere. A picture comes from variedPicture or renderPagePicture, goes
 * through encoded and often writtenByQt as well, and comes back through decoded. asRgb32 then
 * brings both sides to one pixel format, since QImage's comparison also takes the format into
 * account. FillingDevice stands in for the buffer where a write has to fail partway.
 */
#include "engine/pictures/PageRenderer.h"
#include "engine/pictures/PictureEncoder.h"
#include "tests/engine/TestPdf.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// A picture with something for every PNG filter and JPEG block to do: flat paper, gradients,
// noise, hard edges, and a width that is no multiple of 4, 8 or 16.
QImage variedPicture(QSize size = QSize(203, 117)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The fixed seed draws the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Integer division sets the regions. At 203 x 117 the gradient takes columns 0 to 66,
            // the noise the other columns from row 59 down, and the rest stays white until the
            // ellipse is drawn.
            if (x < size.width() / 3)
                line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x + y) % 256);
            else if (y > size.height() / 2)
                line[x] = random.generate() | 0xff000000u;
        }
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawEllipse(QRectF(size.width() * 0.4, 3.3, size.width() * 0.5, size.height() * 0.4));
    painter.end();
    return picture;
}

QByteArray encoded(const QImage& picture, const QByteArray& format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding comes back as an empty array, so callers check for emptiness before they
    // compare.
    if (!encodePicture(picture, format, buffer, quality))
        return {};
    return buffer.data();
}

QByteArray writtenByQt(const QImage& picture, const QByteArray& format, int quality = -1) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(picture))
        return {};
    return buffer.data();
}

QImage decoded(const QByteArray& file) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    // No format is named, so the reader recognises the file by its content. Bytes it cannot read
    // give a null image.
    QImageReader reader(&buffer);
    return reader.read();
}

QImage asRgb32(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Takes the first `capacity` bytes, then reports every later write as failed, as a full disk
// does.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 capacity) : m_capacity(capacity) { open(WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        // A write that does not fit is refused whole and takes nothing from the capacity. With 40
        // bytes free, a write of 30 leaves 10, and a following write of 20 gets -1.
        if (size > m_capacity)
            return -1;
        m_capacity -= size;
        return size;
    }

private:
    qint64 m_capacity;
};

} // namespace

class PictureEncodersTest : public QObject {
    Q_OBJECT
private slots:
    void everyFormatDecodesToWhatQtsOwnWriterGives_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage>("picture");
        const QImage page = renderPagePicture(
            makeTestPdf(QSizeF(210, 297), QRectF(0.1, 0.2, 0.33, 0.05)), QSize(210, 297));
        const QImage varied = variedPicture();
        const QImage onePixel = variedPicture(QSize(1, 1));
        // Three pixels of 24 bits make rows of 9 bytes, which BMP has to pad to 12.
        const QImage tall = variedPicture(QSize(3, 400));
        for (const QByteArray format : {"jpg", "jpeg", "png", "bmp"}) {
            QTest::addRow("%s page", format.constData()) << format << page;
            QTest::addRow("%s varied", format.constData()) << format << varied;
            QTest::addRow("%s one pixel", format.constData()) << format << onePixel;
            QTest::addRow("%s tall and thin", format.constData()) << format << tall;
        }
    }
    void everyFormatDecodesToWhatQtsOwnWriterGives() {
        QFETCH(QByteArray, format);
        QFETCH(QImage, picture);
        // Both files go through the same reader, so a difference in the pixels can only come from
        // the encoders.
        const QImage ours = decoded(encoded(picture, format));
        const QImage qts = decoded(writtenByQt(picture, format));
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.size(), picture.size());
        QCOMPARE(asRgb32(ours), asRgb32(qts));
        // JPEG loses detail, so it is held only to Qt's result; PNG and BMP must also give back
        // the source pixels exactly.
        if (format != "jpg" && format != "jpeg")
            QCOMPARE(asRgb32(ours), picture);
    }

    void jpegAndBmpAreQtsOwnBytes_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("dotsPerMeter");
        // 3937 and 3780 dots per metre are 100 and 96 dots per inch; 4000 is written per
        // centimetre, 2835 per inch again (72).
        for (const int dotsPerMeter : {3937, 3780, 4000, 2835}) {
            // The qualities include -1 for the default and 120, which lies above the usual top of
            // 100; both must end in the same bytes as Qt's.
            for (const int quality : {-1, 0, 1, 50, 75, 95, 96, 100, 120})
                QTest::addRow("jpg q%d %d dpm", quality, dotsPerMeter)
                    << QByteArray("jpg") << quality << dotsPerMeter;
            QTest::addRow("bmp %d dpm", dotsPerMeter) << QByteArray("bmp") << -1 << dotsPerMeter;
        }
    }
    void jpegAndBmpAreQtsOwnBytes() {
        QFETCH(QByteArray, format);
        QFETCH(int, quality);
        QFETCH(int, dotsPerMeter);
        QImage picture = variedPicture();
        picture.setDotsPerMeterX(dotsPerMeter);
        picture.setDotsPerMeterY(dotsPerMeter);
        const QByteArray ours = encoded(picture, format, quality);
        // writtenByQt also answers a failure with an empty array, so without this check two
        // failures would compare as equal.
        QVERIFY(!ours.isEmpty());
        QCOMPARE(ours, writtenByQt(picture, format, quality));
    }

    void pngIsNoBiggerThanQtsAndKeepsTheResolution_data() {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("blank") << renderPagePicture(QByteArray(), QSize(300, 200));
        QTest::newRow("page") << renderPagePicture(
            makeTestPdf(QSizeF(297, 210), QRectF(0.25, 0.25, 0.5, 0.1)), QSize(297, 210));
        QTest::newRow("varied") << variedPicture();
        QTest::newRow("wide") << variedPicture(QSize(2100, 40));
    }
    void pngIsNoBiggerThanQtsAndKeepsTheResolution() {
        QFETCH(QImage, picture);
        // The two resolutions differ, so swapped axes would show up below.
        picture.setDotsPerMeterX(3937);
        picture.setDotsPerMeterY(3780);
        const QByteArray ours = encoded(picture, "png");
        QVERIFY(!ours.isEmpty());
        QVERIFY2(ours.size() <= writtenByQt(picture, "png").size(),
                 qPrintable(QString::number(ours.size())));
        const QImage back = decoded(ours);
        QCOMPARE(asRgb32(back), picture);
        QCOMPARE(back.dotsPerMeterX(), 3937);
        QCOMPARE(back.dotsPerMeterY(), 3780);
    }

    void jpegQualityIsHonoured() {
        const QImage picture = variedPicture();
        const QByteArray low = encoded(picture, "jpg", 10);
        const QByteArray high = encoded(picture, "jpg", 95);
        QVERIFY(!low.isEmpty());
        QVERIFY(low.size() < encoded(picture, "jpg").size());
        QVERIFY(encoded(picture, "jpg").size() < high.size());
        // Leaving the quality out must mean 75, byte for byte, which also fits the order of sizes
        // just checked.
        QCOMPARE(encoded(picture, "jpg"), encoded(picture, "jpg", 75));
    }

    void aWhitePageStaysWhiteInEveryFormat_data() {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : {"jpg", "png", "bmp"})
            QTest::newRow(format) << QByteArray(format);
    }
    void aWhitePageStaysWhiteInEveryFormat() {
        QFETCH(QByteArray, format);
        // A page whose only black lies off the paper.
        const QImage page = renderPagePicture(makeTestPdf(QSizeF(210, 297), QRectF(2, 2, 0.5, 0.5)),
                                              QSize(84, 119));
        QImage white(page.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        // The drawn page is checked before it is encoded, so a fault in drawing is not taken for
        // one in an encoder.
        QCOMPARE(page, white);
        QCOMPARE(asRgb32(decoded(encoded(page, format))), white);
    }

    void otherPixelFormatsKeepTheirAlpha() {
        QImage picture(16, 8, QImage::Format_ARGB32);
        // A low alpha shows whether colours pass through premultiplied form. There 10 would become
        // 10 * 40 / 255, rounded to 2, and come back as 13.
        picture.fill(qRgba(10, 20, 30, 40));
        const QImage back = decoded(encoded(picture, "png"));
        QVERIFY(back.hasAlphaChannel());
        QCOMPARE(back.pixel(3, 3), qRgba(10, 20, 30, 40));
    }

    void aWriteThatFailsHalfwayFailsTheEncoding_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage>("picture");
        // Big enough that every encoder writes more than once.
        const QImage picture = variedPicture(QSize(1500, 1200));
        for (const char* format : {"jpg", "png", "bmp"})
            QTest::newRow(format) << QByteArray(format) << picture;
    }
    void aWriteThatFailsHalfwayFailsTheEncoding() {
        QFETCH(QByteArray, format);
        QFETCH(QImage, picture);
        const qint64 size = encoded(picture, format).size();
        QVERIFY(size > 0);
        // The capacities fail the first write, one near the start, one midway and one at the very
        // end. With size - 1 only the last byte lacks room, so the result of the last write must
        // be checked too.
        for (const qint64 capacity : {qint64(0), qint64(40), size / 2, size - 1}) {
            FillingDevice device(capacity);
            QVERIFY2(!encodePicture(picture, format, device),
                     qPrintable(QString::number(capacity)));
        }
        // Exactly enough room must succeed. This shows that the failures above came from the
        // missing space, and that the encoder writes no more bytes in total than the file holds.
        FillingDevice roomy(size);
        QVERIFY(encodePicture(picture, format, roomy));
    }
};

// QTEST_MAIN supplies main(). The moc output is included below it because a class with Q_OBJECT is
// defined in this source file, not in a header.
QTEST_MAIN(PictureEncodersTest)
#include "tst_picture_encoders.moc"
