#pragma once

#include <QString>

class QWidget;

// Every message box and file dialog of the window goes through here, so that a test can answer
// them in place of a person (see PromptScript). The boxes carry no icon and, as their caption,
// the application name: the program file's base name.
class DialogPrompter {
public:
    // A notice with an OK button.
    static void information(QWidget* owner, const QString& text);
    // True only for OK.
    static bool questionOkCancel(QWidget* owner, const QString& text);
    // True only for Yes.
    static bool questionYesNo(QWidget* owner, const QString& text);
    // The chosen file's full path, or an empty text when cancelled. The filter is in the file
    // dialog's own syntax; only its name part is shown.
    static QString openFile(QWidget* owner, const QString& filter);
    // The chosen folder's full path, or an empty text when cancelled.
    static QString chooseFolder(QWidget* owner, const QString& title);

    static QString caption();
};
