/*
 * Drives a CTransParentButton with hand-made mouse events and checks its state, its hover
 * tracking, its clicks and the pixels it paints. Each test builds its own Stage, which holds a
 * coloured parent with the button on it and moves the real pointer along with every event it
 * sends. Leaving is different: only the pointer moves and no event is sent, so the button has to
 * notice by itself and the tests wait for that. The painting tests grab the button and compare its
 * pixels with the palette colours set on the parent.
 */
#include "ui/CTransParentButton.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

// The three colours are far enough apart for a single pixel to tell which palette role painted it.
const QColor kBackground(10, 120, 30);
const QColor kLight(250, 250, 250);
const QColor kDark(60, 60, 60);

// A parent painting a flat colour with one button on it, the pointer parked far away.
struct Stage {
    QWidget parent;
    // A child of `parent`, which deletes it; Stage must not.
    CTransParentButton* button = nullptr;

    Stage() {
        // Starts from the parent's own palette so that the roles not set here keep their values.
        // The button inherits the colours from its parent.
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, kBackground);
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Dark, kDark);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        parent.resize(300, 200);
        button = new CTransParentButton(QStringLiteral("开始转换"), &parent);
        // Covers x 50 to 149 and y 50 to 89 of the 300 x 200 parent.
        button->setGeometry(50, 50, 100, 40);
        // Parked before the test starts, so that a pointer left over the button by an earlier test
        // does not count as hovering.
        QCursor::setPos(outsidePoint());
    }

    // Parent coordinates (250, 150) lie right of and below the button.
    QPoint outsidePoint() const { return parent.mapToGlobal(QPoint(250, 150)); }
    // (30, 20) in the button is (80, 70) in the parent.
    QPoint insidePoint() const { return button->mapToGlobal(QPoint(30, 20)); }

    // `held` is the set of buttons down after the event, as Qt defines it: a press includes its
    // own button, a release no longer does.
    void send(QEvent::Type type, const QPoint& global, Qt::MouseButton button_,
              Qt::MouseButtons held) {
        // The pointer is moved first, so that the event's position and QCursor::pos() agree while
        // the button handles it.
        QCursor::setPos(global);
        QMouseEvent event(type, button->mapFromGlobal(global), global, button_, held,
                          Qt::NoModifier);
        // Delivered directly and handled before the call returns, so the tests can check the state
        // on the next line. Outside the button the local position is simply beyond its size, here
        // (200, 100).
        QApplication::sendEvent(button, &event);
    }
    void moveTo(const QPoint& global, Qt::MouseButtons held = Qt::NoButton) {
        send(QEvent::MouseMove, global, Qt::NoButton, held);
    }
    // Press and release happen wherever the last move or leave() put the pointer.
    void press() { send(QEvent::MouseButtonPress, QCursor::pos(), Qt::LeftButton, Qt::LeftButton); }
    void release() {
        send(QEvent::MouseButtonRelease, QCursor::pos(), Qt::LeftButton, Qt::NoButton);
    }
    // The pointer leaves without the button seeing a move, as when another window takes over.
    void leave() { QCursor::setPos(outsidePoint()); }
};

// The extent of the caption's pixels, edges excluded. Faint anti-aliasing pixels do not count:
// how far they reach depends on the caption's colour and on the face that draws it.
QRect captionBounds(const QImage& image) {
    // Adds up the differences of the three channels from the background (10, 120, 30). A pixel of
    // (50, 150, 50) differs by 40 + 30 + 20 = 90 and is left out; (60, 160, 60) differs by 120 and
    // counts.
    const auto distinct = [](const QColor& colour) {
        return std::abs(colour.red() - kBackground.red()) +
                   std::abs(colour.green() - kBackground.green()) +
                   std::abs(colour.blue() - kBackground.blue()) >
               96;
    };
    // Starts empty and grows by one pixel at a time; it stays empty if no pixel stands out.
    QRect bounds;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (distinct(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// Every test makes its own Stage, so no state or captured background carries over from one to the
// next.
class TransparentButtonTest : public QObject {
    Q_OBJECT
private slots:
    void hoverStartsOnAMoveAndEndsWhenThePointerLeaves();
    void aDragFromElsewhereDoesNotLightItUp();
    void pressAndReleaseInside();
    void dragOutWhilePressedThenReleaseOutside();
    void disabledWhileHovered_data();
    void disabledWhileHovered();
    void edgeFollowsTheState();
    void captionShiftsOnlyWhilePressed();
    void showsTheBackgroundAsItWasAtFirstPaint();
};

void TransparentButtonTest::hoverStartsOnAMoveAndEndsWhenThePointerLeaves() {
    Stage stage;
    stage.moveTo(stage.insidePoint());
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_HOVER));
    QVERIFY(stage.button->hovering());
    // No event reaches the button here, so the end of hovering is waited for and not checked at
    // once.
    stage.leave();
    QTRY_VERIFY(!stage.button->hovering());
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));
}

// A move with a button already held starts neither the look nor the tracking. The same move with
// no button held starts both, which shows that the held button made the difference.
void TransparentButtonTest::aDragFromElsewhereDoesNotLightItUp() {
    Stage stage;
    stage.moveTo(stage.insidePoint(), Qt::LeftButton);
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));
    QVERIFY(!stage.button->hovering());
    stage.moveTo(stage.insidePoint());
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_HOVER));
}

// After the release the state is UP, not HOVER. It goes back to NORMAL only once the pointer has
// left, because hover tracking is still running.
void TransparentButtonTest::pressAndReleaseInside() {
    Stage stage;
    QSignalSpy clicked(stage.button, &QPushButton::clicked);
    stage.moveTo(stage.insidePoint());
    stage.press();
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_DOWN));
    stage.release();
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_UP));
    QCOMPARE(clicked.size(), 1);
    stage.leave();
    QTRY_COMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));
}

void TransparentButtonTest::dragOutWhilePressedThenReleaseOutside() {
    Stage stage;
    QSignalSpy clicked(stage.button, &QPushButton::clicked);
    stage.moveTo(stage.insidePoint());
    stage.press();
    // The held button is passed on as in a real drag. The look returns to normal although the
    // button is still down.
    stage.moveTo(stage.outsidePoint(), Qt::LeftButton);
    QTRY_VERIFY(!stage.button->hovering());
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));

    stage.release();
    // A release outside still sets UP, but it is no click.
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_UP));
    QCOMPARE(clicked.size(), 0);
    // Hover tracking has ended, so nothing brings the look back to normal until the pointer
    // comes in and goes out again.
    QTest::qWait(50);
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_UP));
    stage.moveTo(stage.insidePoint());
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_HOVER));
    stage.leave();
    QTRY_COMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));
}

void TransparentButtonTest::disabledWhileHovered_data() {
    QTest::addColumn<bool>("pointerInsideWhenEnabled");
    QTest::newRow("enabled with the pointer outside") << false;
    QTest::newRow("enabled with the pointer still inside") << true;
}

// Disabling resets the look at once but leaves hover tracking running. What follows after enabling
// again depends on whether the pointer has left in the meantime, which is what the two rows
// separate.
void TransparentButtonTest::disabledWhileHovered() {
    QFETCH(bool, pointerInsideWhenEnabled);
    Stage stage;
    stage.moveTo(stage.insidePoint());
    stage.button->setEnabled(false);
    QVERIFY(!stage.button->enabledLook());
    QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));
    // Still true although the button is disabled and looks normal.
    QVERIFY(stage.button->hovering());

    if (!pointerInsideWhenEnabled)
        stage.leave();
    stage.button->setEnabled(true);
    QVERIFY(stage.button->enabledLook());
    if (!pointerInsideWhenEnabled) {
        QTRY_VERIFY(!stage.button->hovering());
    } else {
        // Still tracking from before: no hover look until the pointer leaves and comes back.
        QTest::qWait(50);
        // A move that would start the hover look on a fresh button has no effect while the old
        // tracking lasts.
        stage.moveTo(stage.insidePoint());
        QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_NORMAL));
        stage.leave();
        QTRY_VERIFY(!stage.button->hovering());
        stage.moveTo(stage.insidePoint());
        QCOMPARE(stage.button->state(), int(CTransParentButton::STATE_HOVER));
    }
    // The row with the pointer inside ends on a fresh move into the button, the other with the
    // pointer outside.
    QCOMPARE(stage.button->state(), pointerInsideWhenEnabled
                                        ? int(CTransParentButton::STATE_HOVER)
                                        : int(CTransParentButton::STATE_NORMAL));
}

// Reads the top left and bottom right pixel. Light over dark looks raised (hover and released),
// dark over light looks sunken (pressed), and the plain background in both means no edge (normal
// and disabled).
void TransparentButtonTest::edgeFollowsTheState() {
    Stage stage;
    const auto corners = [&stage] {
        // grab() paints the button on the spot, so there is no repaint to wait for.
        const QImage image = stage.button->grab().toImage();
        return std::pair{image.pixelColor(0, 0),
                         image.pixelColor(image.width() - 1, image.height() - 1)};
    };
    QCOMPARE(corners(), (std::pair{kBackground, kBackground}));
    stage.moveTo(stage.insidePoint());
    QCOMPARE(corners(), (std::pair{kLight, kDark}));
    stage.press();
    QCOMPARE(corners(), (std::pair{kDark, kLight}));
    stage.release();
    QCOMPARE(corners(), (std::pair{kLight, kDark}));
    // The pointer is still inside, so the edge goes because of the disabling and not because
    // hovering ended.
    stage.button->setEnabled(false);
    QCOMPARE(corners(), (std::pair{kBackground, kBackground}));
}

void TransparentButtonTest::captionShiftsOnlyWhilePressed() {
    Stage stage;
    const QRect normal = captionBounds(stage.button->grab().toImage());
    // Two empty rectangles could make the comparisons below meaningless, so the caption must have
    // been found first.
    QVERIFY(!normal.isEmpty());
    stage.moveTo(stage.insidePoint());
    stage.press();
    // One pixel right and one down, at the same size: bounds starting at (30, 12) must start at
    // (31, 13) while pressed.
    QCOMPARE(captionBounds(stage.button->grab().toImage()), normal.translated(1, 1));
    stage.release();
    QCOMPARE(captionBounds(stage.button->grab().toImage()), normal);
}

void TransparentButtonTest::showsTheBackgroundAsItWasAtFirstPaint() {
    Stage stage;
    const QPoint plain(3, 3); // off the edge and off the caption
    // This grab is the first paint, which captures the background; it has to come before the
    // palette changes.
    QCOMPARE(stage.button->grab().toImage().pixelColor(plain), kBackground);
    QVERIFY(stage.button->backgroundCaptured());

    QPalette palette = stage.parent.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    stage.parent.setPalette(palette);
    // The parent is blue by now, but the button still paints the colour it captured.
    QCOMPARE(stage.button->grab().toImage().pixelColor(plain), kBackground);
}

QTEST_MAIN(TransparentButtonTest)
#include "tst_transparent_button.moc"
