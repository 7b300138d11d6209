#pragma once

#include "ui/Prompter.h"

// The window's boxes and file dialogs on screen. The boxes carry, as their caption, the
// application name: the program file's base name; only the warning has an icon. Each box is
// wide enough for its caption and centres its text.
class DialogPrompter : public Prompter {
public:
    void information(QWidget* owner, const QString& text) override;
    QMessageBox* warningWithoutWaiting(QWidget* owner, const QString& text, const QString& detail,
                                       std::function<void()> dismissed) override;
    QDialog* askPasswordWithoutWaiting(
        QWidget* owner, const QString& documentPath,
        std::function<void(std::optional<IConversionNotifier::PasswordAnswer>)> answered) override;
    bool questionOkCancel(QWidget* owner, const QString& text) override;
    bool questionYesNo(QWidget* owner, const QString& text) override;
    QString openFile(QWidget* owner, const QString& filter) override;
    QStringList openFiles(QWidget* owner, const QString& filter,
                          const QString& startFolder) override;
    QString chooseFolder(QWidget* owner, const QString& title,
                         const QString& startFolder = {}) override;
    void batchSummary(QWidget* owner, const QString& tally, const QStringList& failures,
                      std::function<void(SummaryChoice)> chosen) override;

    static QString caption();
};
