#pragma once

#include "ui/SummaryChoice.h"

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// The one box at the end of a batch: the tally, the failed documents with why (selectable and
// copyable, so they can be sent on or looked into), and the ways on: open the output folder,
// convert the failed ones again, or close.
class BatchSummaryDialog : public QDialog {
    Q_OBJECT
public:
    BatchSummaryDialog(QWidget* owner, const QString& caption, const QString& tally,
                       const QStringList& failures);

    SummaryChoice choice() const { return m_choice; }
    QPlainTextEdit* failureList() const { return m_failureList; }

private:
    SummaryChoice m_choice = SummaryChoice::Close;
    QPlainTextEdit* m_failureList = nullptr;
};
