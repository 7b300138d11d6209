#include "ui/MessageBoxLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace {

// What a title bar holds beside the caption: the window icon, up to four buttons and the frame's
// edges. Window managers draw these at 16 to 24 pixels apiece.
constexpr int kTitleBarFurniture = 160;
// Even a short caption gets a box that does not look cramped.
constexpr int kNarrowestBox = 240;
// A long text (a path with the system's error) widens the box up to this, for its text to run
// over a few lines rather than many; the room beside the texts' column (the icon and indent on
// the left, as much on the right) and the labels' own margins come on top.
constexpr int kWidestText = 420;
constexpr int kLabelMargins = 16;

// Window managers mostly draw titles in a bold face a little larger than the dialog text.
QFont likelyTitleFont() {
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return font;
}

// The grid row of the box's buttons, which span every column.
void spanButtonsOverAllColumns(QGridLayout& grid, QDialogButtonBox& buttons) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid.getItemPosition(grid.indexOf(&buttons), &row, &column, &rowSpan, &columnSpan);
    grid.removeWidget(&buttons);
    grid.addWidget(&buttons, row, 0, 1, grid.columnCount());
}

// Qt's box keeps an indent (and the icon, when there is one) left of its texts and nothing right
// of them, so a centred text sits right of the box's middle. An empty column on the right as wide
// as that room puts the texts' column, and so the texts, in the middle. The room is measured from
// a laid-out box, as the spacing between columns is the style's. Returns the room on each side.
int balanceTextColumn(QMessageBox& box, QGridLayout& grid) {
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!text)
        return 0;
    const int textColumn = grid.columnCount() - 1;
    const auto layOut = [&] {
        grid.invalidate();
        box.resize(grid.minimumSize());
        grid.activate();
    };
    layOut();
    const int leftRoom = text->geometry().left() - grid.contentsMargins().left();
    auto* rightRoom = new QSpacerItem(leftRoom, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid.addItem(rightRoom, 0, textColumn + 1);
    if (auto* buttons = box.findChild<QDialogButtonBox*>())
        spanButtonsOverAllColumns(grid, *buttons);
    layOut();
    const int measuredRight =
        box.width() - grid.contentsMargins().right() - (text->geometry().right() + 1);
    rightRoom->changeSize(std::max(0, leftRoom - (measuredRight - leftRoom)), 0, QSizePolicy::Fixed,
                          QSizePolicy::Fixed);
    grid.invalidate();
    return leftRoom;
}

} // namespace

void fitMessageBox(QMessageBox& box) {
    int textWidth = 0;
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box.findChild<QLabel*>(QLatin1String(name))) {
            label->setAlignment(Qt::AlignCenter);
            // The widest line: a detail may come in several (a document, then why).
            const QFontMetrics metrics(label->font());
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        }
    }
    // Under centred text, buttons off to one side look lost.
    if (auto* buttons = box.findChild<QDialogButtonBox*>())
        buttons->setCenterButtons(true);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int besideText = balanceTextColumn(box, *grid);
    const int captionRoom =
        QFontMetrics(likelyTitleFont()).horizontalAdvance(box.windowTitle()) + kTitleBarFurniture;
    const QMargins margins = grid->contentsMargins();
    const int edges = margins.left() + margins.right();
    // Caption and narrowest box are the whole box's widths; the texts' the content's.
    const int width = std::max({captionRoom - edges, kNarrowestBox - edges,
                                std::min(textWidth, kWidestText) + 2 * besideText + kLabelMargins});
    // The box sizes itself from its layout's minimum each time it is shown, so the width goes
    // into the layout: an empty item across the whole first row, which the texts share.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0, 1,
                  grid->columnCount());
}
