// The About box: its layout, its picture and caption, and the web-site button.
#include "tests/ui/UrlRecorder.h"
#include "ui/CAboutDlg.h"
#include "ui/DialogFont.h"
#include "ui/DialogUnits.h"
#include "ui/MakerInfo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// drawnWithin() compares pixels with this colour exactly, so even a slightly different shade
// counts as drawn.
const QColor kBackground(222, 233, 233);

// Converts with the dialog's own font, so the expected geometry follows the font of the machine
// instead of fixed pixel numbers.
QRect inPixels(int x, int y, int width, int height) {
    return dialogUnitsToPixels(QRect(x, y, width, height), dialogBaseUnits(dialogFont()));
}

// The smallest rectangle holding every pixel of `area` that is not the background.
QRect drawnWithin(const QImage& shot, const QRect& area) {
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives that pixel. It
    // stays null, hence empty, when the area holds nothing but background.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y) != kBackground)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void layoutAndTexts();
    void emblemAndCaptionArePlacedInPixels();
    void visitingTheWebSiteLeavesTheBoxOpen();
    void keysThatCloseTheBox_data();
    void keysThatCloseTheBox();
};

void AboutBoxTest::layoutAndTexts() {
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("关于 Tessaly"));
    QCOMPARE(about.size(), inPixels(0, 0, 235, 120).size());
    // Equal limits mean that the user cannot resize the box.
    QCOMPARE(about.minimumSize(), about.maximumSize());

    const auto* label = about.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Tessaly V8.2\n") + maker_info::contactLines());
    QCOMPARE(label->geometry(), inPixels(95, 32, 111, 48));
    QVERIFY(label->alignment() & Qt::AlignLeft);

    QPushButton* visit = nullptr;
    QPushButton* ok = nullptr;
    // The buttons are told apart by their captions, so a changed caption leaves its pointer null
    // and fails the check below.
    for (QPushButton* button : about.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("访问官网"))
            visit = button;
        else if (button->text() == QStringLiteral("确定"))
            ok = button;
    }
    QVERIFY(visit && ok);
    QCOMPARE(visit->geometry(), inPixels(165, 99, 50, 14));
    QVERIFY(ok->isHidden());
}

void AboutBoxTest::emblemAndCaptionArePlacedInPixels() {
    CAboutDlg about;
    const QImage shot = about.grab().toImage();
    QCOMPARE(shot.pixelColor(5, 5), kBackground);
    QCOMPARE(shot.pixelColor(shot.width() - 5, shot.height() - 5), kBackground);

    // The emblem fills its square to the edges: 110 × 110 from (20, 35).
    QCOMPARE(drawnWithin(shot, QRect(0, 20, 150, 125)), QRect(20, 35, 110, 110));

    // The caption begins at (40, 145), under the emblem.
    const QRect caption = drawnWithin(shot, QRect(0, 145, shot.width(), 40));
    QVERIFY(!caption.isEmpty());
    // A glyph may begin a few pixels right of its pen position, so a left edge from 40 to 47 is
    // accepted. The top edge gets a similar margin, for the space above the letters.
    QVERIFY2(caption.left() >= 40 && caption.left() < 48,
             qPrintable(QString::number(caption.left())));
    QVERIFY(caption.top() >= 145 && caption.top() < 160);
    // A 14-point caption stands clearly taller than the 9-point text of the box.
    QVERIFY2(caption.height() >= 14, qPrintable(QString::number(caption.height())));
}

void AboutBoxTest::visitingTheWebSiteLeavesTheBoxOpen() {
    UrlRecorder recorder;
    const QString scheme = maker_info::webSite().scheme();
    // The handler is global to the program and bound to one scheme; "open" names the recorder's
    // slot.
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    CAboutDlg about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QPushButton* visit = nullptr;
    for (QPushButton* button : about.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("访问官网"))
            visit = button;
    QVERIFY(visit);
    visit->click();
    visit->click();
    // Taken off before the comparisons, since a failing one returns from the test at once.
    QDesktopServices::unsetUrlHandler(scheme);

    // Two clicks give two entries, so the button still works after its first use.
    QCOMPARE(recorder.opened, (QList<QUrl>{maker_info::webSite(), maker_info::webSite()}));
    QVERIFY(about.isVisible());
}

void AboutBoxTest::keysThatCloseTheBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
}

// The box opens with the focus on "访问官网", its only control that takes focus; Enter still
// closes the box through its hidden default button and does not visit the site.
void AboutBoxTest::keysThatCloseTheBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);

    UrlRecorder recorder;
    const QString scheme = maker_info::webSite().scheme();
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    CAboutDlg about;
    about.show();
    about.activateWindow();
    // A window has to be active before the application reports a focus widget, so the focus is not
    // asked for earlier.
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(qobject_cast<QPushButton*>(focused)->text(), QStringLiteral("访问官网"));

    // The key goes to the focused button first, as from a keyboard. A push button that is
    // auto-default would take Enter as its own click and open the site, which the empty recorder
    // below rules out.
    QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QDesktopServices::unsetUrlHandler(scheme);

    QVERIFY(!about.isVisible());
    QVERIFY(recorder.opened.isEmpty());
}

// Makes a main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a source file.
QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"
