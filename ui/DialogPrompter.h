#pragma once

#include "engine/batch/ConversionNotifier.h"
#include "ui/SummaryChoice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QMessageBox;
class QWidget;

// Every message box and file dialog of the window goes through here, so that a test can answer
// them in place of a person (see PromptScript). The boxes carry, as their caption, the
// application name: the program file's base name; only the warning has an icon. Each box is
// wide enough for its caption and centres its text.
class DialogPrompter {
public:
    // A notice with an OK button.
    static void information(QWidget* owner, const QString& text);
    // A warning with an OK button that does not hold up the caller: the box is modal to its
    // owner and `dismissed` runs once it has been closed. `detail`, when not empty, is shown
    // under the text. Returns the box while it is up, or null when a test script took the
    // warning (then `dismissed` has already run).
    static QMessageBox* warningWithoutWaiting(QWidget* owner, const QString& text,
                                              const QString& detail,
                                              std::function<void()> dismissed);
    // Asks for the password of `documentPath` without holding up the caller (PasswordDialog.h):
    // the dialog is modal to its owner and `answered` runs once it has ended, with the password
    // or nothing when it was skipped. Returns the dialog while it is up, or null when a test
    // script answered (then `answered` has already run).
    static QDialog* askPasswordWithoutWaiting(
        QWidget* owner, const QString& documentPath,
        std::function<void(std::optional<IConversionNotifier::PasswordAnswer>)> answered);
    // True only for OK.
    static bool questionOkCancel(QWidget* owner, const QString& text);
    // True only for Yes.
    static bool questionYesNo(QWidget* owner, const QString& text);
    // The chosen file's full path, or an empty text when cancelled. The filter is in the file
    // dialog's own syntax; only its name part is shown.
    static QString openFile(QWidget* owner, const QString& filter);
    // The chosen files' full paths in the order they were chosen, or none when cancelled.
    static QStringList openFiles(QWidget* owner, const QString& filter, const QString& startFolder);
    // The chosen folder's full path, or an empty text when cancelled.
    static QString chooseFolder(QWidget* owner, const QString& title,
                                const QString& startFolder = {});
    // The summary at the end of a batch: its tally and the failed documents, one a line. Like
    // the warning it does not hold up the caller: `chosen` runs with what the user chose once
    // the box has been closed.
    static void batchSummary(QWidget* owner, const QString& tally, const QStringList& failures,
                             std::function<void(SummaryChoice)> chosen);

    static QString caption();
};
