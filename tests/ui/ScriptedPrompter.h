#pragma once

#include "ui/DialogPrompter.h"

// The window's prompts as the tests see them: while a PromptScript exists, each is recorded and
// answered from the script, and nothing comes up on screen; with no script they come up on
// screen, as the program shows them.
class ScriptedPrompter : public Prompter {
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

private:
    DialogPrompter m_screen;
};
