#pragma once

#include <QTableWidget>

// The document list: the path column takes whatever width the state column leaves in the view,
// with or without a vertical scroll bar, and the list shows a focus mark while it has the focus,
// as the skin's buttons do, whether or not a row is current.
class DocumentTable : public QTableWidget {
    Q_OBJECT
public:
    explicit DocumentTable(QWidget* parent);

    // Columns 0 (path) and 1 (state); the state column keeps its width.
    void setColumns(const QStringList& headings, int stateWidth);

    // A batch starts at the top row.
    void followBatchFromTheTop() { scrollToTop(); }
    // During a batch: `finishedRow` has just finished, and the next row is converted now. The
    // list follows the batch while the finished row is in view; a user who has scrolled away
    // from it is left where they are.
    void followBatch(int finishedRow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool rowInView(int row) const;
};
