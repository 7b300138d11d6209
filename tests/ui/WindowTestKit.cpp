/*
 * Drives the main dialog by control id for the window tests: listing documents, setting the output
 * folder, waiting for a batch, and reading back rows, boxes and tooltips. The server pool and the
 * prompter are function-local statics, shared by the windows that are given them. The other
 * helpers keep nothing between calls.
 */
#include "tests/ui/WindowTestKit.h"

#include "tests/engine/FakeWord.h"
#include "tests/ui/PromptScript.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/CTessalyDlg.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <algorithm>

namespace window_test {

automation::ServerPool& noServers() {
    static FakeServerPool none;
    return none;
}

Prompter& scriptedPrompts() {
    static ScriptedPrompter prompter;
    return prompter;
}

QTableWidget* fileList(const CTessalyDlg& dialog) {
    return static_cast<QTableWidget*>(dialog.control(IDC_FILE_LIST));
}

QStringList states(const CTessalyDlg& dialog) {
    QStringList texts;
    const QTableWidget* list = fileList(dialog);
    for (int row = 0; row < list->rowCount(); ++row)
        texts << (list->item(row, 1) ? list->item(row, 1)->text() : QString());
    return texts;
}

// The script lives for this call alone, so a prompt raised by the drop does not turn up among
// those a test checks later.
void listDocuments(CTessalyDlg& dialog, const QStringList& topRowFirst) {
    // A drop keeps its order.
    PromptScript quiet;
    dialog.OnDropFiles(topRowFirst);
}

void setOutputFolder(CTessalyDlg& dialog, const QString& folder) {
    static_cast<QLineEdit*>(dialog.control(IDC_OUTPUT_DIR))->setText(folder);
}

bool waitForBatchEnd(const CTessalyDlg& dialog, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Each wait runs the event loop, through which the worker's notices reach the dialog; a plain
    // sleep would leave the batch running until the deadline.
    while (dialog.batchRunning() && !deadline.hasExpired())
        QTest::qWait(20);
    return !dialog.batchRunning();
}

QString convertedState(int pages) {
    return QStringLiteral("完成（%1页）").arg(pages);
}

QStringList boxesBesidesTheSummary(const PromptScript& script) {
    QStringList texts;
    for (const ShownPrompt& prompt : script.shown())
        if (prompt.kind != PromptKind::Summary)
            texts << prompt.text;
    return texts;
}

// After a retry the script holds two summaries; this gives the first.
QString summaryTally(const PromptScript& script) {
    for (const ShownPrompt& prompt : script.shown())
        if (prompt.kind == PromptKind::Summary)
            return prompt.text;
    return {};
}

QString toolTipOfCell(QTableWidget& list, int row, int column) {
    const QPoint point = list.visualRect(list.model()->index(row, column)).center();
    QHelpEvent rest(QEvent::ToolTip, point, list.viewport()->mapToGlobal(point));
    QApplication::sendEvent(list.viewport(), &rest);
    // The view accepts the event only when it has put up a tooltip.
    const QString text = rest.isAccepted() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

} // namespace window_test
