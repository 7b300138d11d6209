#pragma once

#include "tests/engine/TestFiles.h"

#include <QString>
#include <QStringList>

class CTessalyDlg;
namespace automation {
class ServerPool;
}
class PromptScript;
class Prompter;
class QTableWidget;

// What the window tests do to the main dialog again and again.
namespace window_test {

// Servers for a window whose batches use the fake Word: none to keep or end.
automation::ServerPool& noServers();
// Prompts that a PromptScript answers while one exists (ScriptedPrompter).
Prompter& scriptedPrompts();

QTableWidget* fileList(const CTessalyDlg& dialog);
// Column 1 of every row, top row first.
QStringList states(const CTessalyDlg& dialog);
// Lists the documents so that they read from the top row down in the given order.
void listDocuments(CTessalyDlg& dialog, const QStringList& topRowFirst);
void setOutputFolder(CTessalyDlg& dialog, const QString& folder);
// Runs the event loop until the batch's end notice has been handled.
bool waitForBatchEnd(const CTessalyDlg& dialog, int timeoutMs);
// The state of a row whose document was converted into `pages` pictures.
QString convertedState(int pages);
// The texts of the boxes a batch showed, the summary at its end left out.
QStringList boxesBesidesTheSummary(const PromptScript& script);
// The tally of the summary that ended a batch, or an empty text when none came.
QString summaryTally(const PromptScript& script);
// The tooltip that the mouse resting on a cell brings up, or an empty text when none comes.
QString toolTipOfCell(QTableWidget& list, int row, int column);

} // namespace window_test
