#pragma once

#include <QRect>

class QPainter;
class QPalette;

// The mark of the control that has the keyboard focus, in the skin's style: a dotted frame in the
// caption's colour, one pixel wide, inset from the control's edge as the old dialogs drew it.
namespace focus_mark {

// A button's frame keeps clear of its raised or pressed edge; a list's runs just inside its view.
constexpr int kButtonInset = 3;
constexpr int kListInset = 1;

void paint(QPainter& painter, const QRect& controlArea, int inset, const QPalette& palette);
// The frame's rectangle for a control's area.
QRect frame(const QRect& controlArea, int inset);

} // namespace focus_mark
