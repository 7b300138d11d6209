/*
 * Sends each prompt one of two ways: to the active PromptScript if there is one, otherwise to the
 * real dialogs of m_screen. The script is looked up anew at every call, so one prompter can serve
 * both within a run. On the scripted way the prompt is recorded first and answered after, since a
 * missing answer aborts with the text recorded last.
 */
#include "tests/ui/ScriptedPrompter.h"

#include "tests/ui/PromptScript.h"

void ScriptedPrompter::information(QWidget* owner, const QString& text) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::Information, text, DialogPrompter::caption());
        return;
    }
    m_screen.information(owner, text);
}

QMessageBox* ScriptedPrompter::warningWithoutWaiting(QWidget* owner, const QString& text,
                                                     const QString& detail,
                                                     std::function<void()> dismissed) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::Warning, text, DialogPrompter::caption(), detail);
        // Called before this function returns, whereas a real dialog answers later. Callers must
        // therefore be ready for the callback to run inside the call, and for a null pointer in
        // place of the box. An empty function would throw here.
        dismissed();
        return nullptr;
    }
    return m_screen.warningWithoutWaiting(owner, text, detail, std::move(dismissed));
}

QDialog* ScriptedPrompter::askPasswordWithoutWaiting(
    QWidget* owner, const QString& documentPath,
    std::function<void(std::optional<IConversionNotifier::PasswordAnswer>)> answered) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::Password, QStringLiteral("请输入密码"),
                       DialogPrompter::caption(), documentPath);
        // Also answered within the call. The callback may itself raise the next prompt, whose
        // answer is then the next in the queue.
        answered(script->takePassword());
        return nullptr;
    }
    return m_screen.askPasswordWithoutWaiting(owner, documentPath, std::move(answered));
}

bool ScriptedPrompter::questionOkCancel(QWidget* owner, const QString& text) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::QuestionOkCancel, text, DialogPrompter::caption());
        return script->takeConfirmation();
    }
    return m_screen.questionOkCancel(owner, text);
}

bool ScriptedPrompter::questionYesNo(QWidget* owner, const QString& text) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::QuestionYesNo, text, DialogPrompter::caption());
        return script->takeConfirmation();
    }
    return m_screen.questionYesNo(owner, text);
}

QString ScriptedPrompter::openFile(QWidget* owner, const QString& filter) {
    if (PromptScript* script = PromptScript::active()) {
        // A file dialog has no message, so its filter is kept as the text and the caption stays
        // empty.
        script->record(PromptKind::OpenFile, filter, QString());
        return script->takePath();
    }
    return m_screen.openFile(owner, filter);
}

QStringList ScriptedPrompter::openFiles(QWidget* owner, const QString& filter,
                                        const QString& startFolder) {
    if (PromptScript* script = PromptScript::active()) {
        // Recorded as the same kind as openFile(), but the answer must be a list: a single path
        // queued for it aborts, even if one file is meant. The start folder is not recorded.
        script->record(PromptKind::OpenFile, filter, QString());
        return script->takePaths();
    }
    return m_screen.openFiles(owner, filter, startFolder);
}

QString ScriptedPrompter::chooseFolder(QWidget* owner, const QString& title,
                                       const QString& startFolder) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::ChooseFolder, title, QString());
        // Takes from the same kind of answer as openFile(), so the order of the two dialogs
        // matters to the test.
        return script->takePath();
    }
    return m_screen.chooseFolder(owner, title, startFolder);
}

void ScriptedPrompter::batchSummary(QWidget* owner, const QString& tally,
                                    const QStringList& failures,
                                    std::function<void(SummaryChoice)> chosen) {
    if (PromptScript* script = PromptScript::active()) {
        // The failures become one text with a line for each; without failures it is empty.
        script->record(PromptKind::Summary, tally, DialogPrompter::caption(), failures.join(u'\n'));
        // With no summary choice at the front this passes Close, so tests that do not care about
        // the summary need not queue anything.
        chosen(script->takeSummaryChoice());
        return;
    }
    m_screen.batchSummary(owner, tally, failures, std::move(chosen));
}
