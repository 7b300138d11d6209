// The main window's background picture and icon.
#include "tests/ui/WindowTestKit.h"
#include "ui/CTessalyDlg.h"
#include "ui/TessalyResources.h"

#include <QImage>
#include <QTest>

namespace {

const QColor kFlatGrey(233, 233, 233);

// Rows of the window that show the picture's rows `top` to `bottom` after stretching.
int windowRow(int pictureRow, int windowHeight) {
    return pictureRow * windowHeight / 996;
}

} // namespace

class SkinTest : public QObject {
    Q_OBJECT
private slots:
    void pictureFillsTheWholeWindow();
    void headingArtworkStaysInItsBand();
    void windowIconIsTheProgramIcon();
};

void SkinTest::pictureFillsTheWholeWindow() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    const QImage shot = dialog.grab().toImage();
    const int w = shot.width();
    const int h = shot.height();
    // Corners and edges away from every control show the picture's flat grey, not the style's
    // window colour.
    for (const QPoint point : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1),
                               QPoint(w - 1, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
        QCOMPARE(shot.pixelColor(point), kFlatGrey);
}

void SkinTest::headingArtworkStaysInItsBand() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    const QImage shot = dialog.grab().toImage();
    const int w = shot.width();
    const int h = shot.height();
    const int bandTop = windowRow(11, h);
    const int bandBottom = windowRow(139, h);

    // The banner is blue across the middle of its band...
    const QColor middle = shot.pixelColor(w / 2, (bandTop + bandBottom) / 2);
    QVERIFY2(middle.blue() > middle.red() + 40, qPrintable(middle.name()));
    // ...and neither above it nor just below it is there anything but the grey.
    for (int x = 0; x < w; ++x) {
        QCOMPARE(shot.pixelColor(x, bandTop - 2), kFlatGrey);
        QCOMPARE(shot.pixelColor(x, bandBottom + 2), kFlatGrey);
    }
}

void SkinTest::windowIconIsTheProgramIcon() {
    registerTessalyResources();
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    const QImage expected = QImage(QStringLiteral(":/tessaly.png"))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!expected.isNull());
    const QImage shown = dialog.windowIcon()
                             .pixmap(expected.size())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(SkinTest)
#include "tst_skin.moc"
