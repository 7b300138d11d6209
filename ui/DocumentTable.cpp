#include "ui/DocumentTable.h"

#include "ui/FocusMark.h"

#include <QHeaderView>
#include <QPainter>

DocumentTable::DocumentTable(QWidget* parent) : QTableWidget(parent) {}

void DocumentTable::setColumns(const QStringList& headings, int stateWidth) {
    setColumnCount(2);
    setHorizontalHeaderLabels(headings);
    QHeaderView* header = horizontalHeader();
    // The path gives way, never the state: a vertical scroll bar must not push the state column
    // out of view behind a horizontal one.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    setColumnWidth(1, stateWidth);
}

bool DocumentTable::rowInView(int row) const {
    const QRect rowArea = visualRect(model()->index(row, 0));
    return rowArea.isValid() && viewport()->rect().intersects(rowArea);
}

void DocumentTable::followBatch(int finishedRow) {
    const int next = finishedRow + 1;
    if (next >= rowCount() || !rowInView(finishedRow))
        return;
    scrollTo(model()->index(next, 0), QAbstractItemView::EnsureVisible);
}

void DocumentTable::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    focus_mark::paint(painter, viewport()->rect(), focus_mark::kListInset, palette());
}

// Scrolling moves what is drawn and draws only what comes into view: the mark, which stays
// put, would move with the rows.
void DocumentTable::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    if (hasFocus())
        viewport()->update();
}

// The mark runs round the whole view, so the whole view is drawn again when the focus comes or
// goes, not only the current row.
void DocumentTable::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void DocumentTable::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}
