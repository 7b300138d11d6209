#include "ui/DocumentPathDelegate.h"

#include "ui/PathElision.h"

#include <QApplication>
#include <QStyle>

void DocumentPathDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem prepared = option;
    initStyleOption(&prepared, index);
    const QWidget* widget = prepared.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style keeps this margin on either side of the text within the text's rectangle, and
    // would cut the text at its end should it not fit in what is left.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &prepared, widget);
    prepared.text =
        elideKeepingFileName(prepared.text, prepared.fontMetrics, textArea.width() - 2 * margin);
    style->drawControl(QStyle::CE_ItemViewItem, &prepared, painter, widget);
}
