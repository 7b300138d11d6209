#pragma once

#include "engine/batch/ConversionNotifier.h"
#include "ui/SummaryChoice.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>
#include <variant>

enum class PromptKind {
    Information,
    Warning,
    QuestionOkCancel,
    QuestionYesNo,
    OpenFile,
    ChooseFolder,
    Password,
    Summary
};

struct ShownPrompt {
    PromptKind kind;
    QString text; // the message, the file filter or the folder dialog's title
    QString caption;
    QString detail; // a warning's text under the main one; the document a password is for;
                    // a summary's list of failures
};

// While a script exists, the tests' ScriptedPrompter shows nothing on screen: it records each
// prompt and takes the answer to each question or file dialog from the front of the script's
// queue. A prompt
// that needs an answer when none of the right kind is queued is a fault of the test and aborts.
class PromptScript {
public:
    PromptScript();
    ~PromptScript();
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    // Answers the next OK/Cancel or Yes/No question: true for OK or Yes.
    void confirmNext(bool confirmed);
    // Answers the next file or folder dialog; an empty path cancels it.
    void chooseNext(const QString& path);
    // Answers the next password question; nothing skips the document.
    void answerPasswordNext(std::optional<IConversionNotifier::PasswordAnswer> answer);
    // Answers the next dialog that chooses several files; an empty list cancels it.
    void chooseNext(const QStringList& paths);
    // Answers the next summary of a batch; a summary with no answer queued is closed.
    void answerSummaryNext(SummaryChoice choice);

    const QList<ShownPrompt>& shown() const { return m_shown; }
    QStringList shownTexts() const;
    bool allAnswersUsed() const { return m_answers.empty(); }
    void clearShown() { m_shown.clear(); }

    static PromptScript* active();

    // Used by ScriptedPrompter.
    void record(PromptKind kind, const QString& text, const QString& caption,
                const QString& detail = {});
    bool takeConfirmation();
    QString takePath();
    std::optional<IConversionNotifier::PasswordAnswer> takePassword();
    QStringList takePaths();
    SummaryChoice takeSummaryChoice();

private:
    struct PasswordReply {
        std::optional<IConversionNotifier::PasswordAnswer> answer;
    };
    std::deque<std::variant<bool, QString, QStringList, PasswordReply, SummaryChoice>> m_answers;
    QList<ShownPrompt> m_shown;
    PromptScript* m_previous = nullptr;
};
