#pragma once

#include <QStyledItemDelegate>

// Draws the document list's path column so that a long path keeps its file name in view: the
// folders give way in the middle. The cell's text, which the batch reads, stays the full path.
class DocumentPathDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
