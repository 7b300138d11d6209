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

// Every message box and file dialog of the window goes through one of these, given to the window
// by the program: DialogPrompter shows them on screen; a test answers them in place of a person.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A notice with an OK button.
    virtual void information(QWidget* owner, const QString& text) = 0;
    // A warning with an OK button that does not hold up the caller: the box is modal to its
    // owner and `dismissed` runs once it has been closed. `detail`, when not empty, is shown
    // under the text. Returns the box while it is up, or null when the warning was taken at once
    // (then `dismissed` has already run).
    virtual QMessageBox* warningWithoutWaiting(QWidget* owner, const QString& text,
                                               const QString& detail,
                                               std::function<void()> dismissed) = 0;
    // Asks for the password of `documentPath` without holding up the caller (PasswordDialog.h):
    // the dialog is modal to its owner and `answered` runs once it has ended, with the password
    // or nothing when it was skipped. Returns the dialog while it is up, or null when the answer
    // came at once (then `answered` has already run).
    virtual QDialog* askPasswordWithoutWaiting(
        QWidget* owner, const QString& documentPath,
        std::function<void(std::optional<IConversionNotifier::PasswordAnswer>)> answered) = 0;
    // True only for OK.
    virtual bool questionOkCancel(QWidget* owner, const QString& text) = 0;
    // True only for Yes.
    virtual bool questionYesNo(QWidget* owner, const QString& text) = 0;
    // The chosen file's full path, or an empty text when cancelled. The filter is in the file
    // dialog's own syntax; only its name part is shown.
    virtual QString openFile(QWidget* owner, const QString& filter) = 0;
    // The chosen files' full paths in the order they were chosen, or none when cancelled.
    virtual QStringList openFiles(QWidget* owner, const QString& filter,
                                  const QString& startFolder) = 0;
    // The chosen folder's full path, or an empty text when cancelled.
    virtual QString chooseFolder(QWidget* owner, const QString& title,
                                 const QString& startFolder = {}) = 0;
    // The summary at the end of a batch: its tally and the failed documents, one a line. Like
    // the warning it does not hold up the caller: `chosen` runs with what the user chose once
    // the box has been closed.
    virtual void batchSummary(QWidget* owner, const QString& tally, const QStringList& failures,
                              std::function<void(SummaryChoice)> chosen) = 0;

protected:
    Prompter() = default;
    Prompter(const Prompter&) = default;
    Prompter& operator=(const Prompter&) = default;
};
