#pragma once

#include "TestFiles.h"

#include <QString>
#include <QStringList>

class CTessalyDlg;
class QTableWidget;

// What the window tests do to the main dialog again and again.
namespace window_test {

QTableWidget* fileList(const CTessalyDlg& dialog);
// Column 1 of every row, top row first.
QStringList states(const CTessalyDlg& dialog);
// Lists the documents so that they read from the top row down in the given order.
void listDocuments(CTessalyDlg& dialog, const QStringList& topRowFirst);
void setOutputFolder(CTessalyDlg& dialog, const QString& folder);
// Runs the event loop until the batch's end notice has been handled.
bool waitForBatchEnd(const CTessalyDlg& dialog, int timeoutMs);
// The tooltip that the mouse resting on a cell brings up, or an empty text when none comes.
QString toolTipOfCell(QTableWidget& list, int row, int column);

} // namespace window_test
