/*
 * Holds the answers a test prepares and the prompts the code under test then shows. Answers of all
 * kinds share one queue, so they must be queued in the order in which the prompts will come. Each
 * take function looks only at the front, checks its kind and removes it. Scripts may be nested:
 * the newest is the active one, and each remembers the one before it.
 */
#include "tests/ui/PromptScript.h"

#include <QStringList>
#include <QtGlobal>

namespace {
// A plain pointer that owns nothing and has no lock, so scripts and prompts belong on one thread.
PromptScript* g_activeScript = nullptr;
}

PromptScript::PromptScript() : m_previous(g_activeScript) {
    g_activeScript = this;
}

// Scripts must end in the reverse order of their making, as local variables do. Ending an outer
// one first would leave the inner one pointing at it.
PromptScript::~PromptScript() {
    g_activeScript = m_previous;
}

PromptScript* PromptScript::active() {
    return g_activeScript;
}

void PromptScript::confirmNext(bool confirmed) {
    m_answers.emplace_back(confirmed);
}

void PromptScript::chooseNext(const QString& path) {
    m_answers.emplace_back(path);
}

void PromptScript::answerPasswordNext(std::optional<IConversionNotifier::PasswordAnswer> answer) {
    // The wrapper gives passwords a type of their own in the variant, and an empty answer inside
    // it is still an answer.
    m_answers.emplace_back(PasswordReply{std::move(answer)});
}

void PromptScript::chooseNext(const QStringList& paths) {
    m_answers.emplace_back(paths);
}

void PromptScript::answerSummaryNext(SummaryChoice choice) {
    m_answers.emplace_back(choice);
}

QStringList PromptScript::shownTexts() const {
    QStringList texts;
    for (const ShownPrompt& prompt : m_shown)
        texts << prompt.text;
    return texts;
}

void PromptScript::record(PromptKind kind, const QString& text, const QString& caption,
                          const QString& detail) {
    m_shown.append({kind, text, caption, detail});
}

bool PromptScript::takeConfirmation() {
    // An answer of another kind at the front aborts too, even if a fitting one waits behind it.
    // The message quotes the last prompt recorded, so record() has to come before this call.
    if (m_answers.empty() || !std::holds_alternative<bool>(m_answers.front()))
        qFatal("PromptScript: a question was asked (\"%s\") but no confirmation is queued",
               qUtf8Printable(m_shown.isEmpty() ? QString() : m_shown.last().text));
    const bool answer = std::get<bool>(m_answers.front());
    m_answers.pop_front();
    return answer;
}

QString PromptScript::takePath() {
    if (m_answers.empty() || !std::holds_alternative<QString>(m_answers.front()))
        qFatal("PromptScript: a file or folder dialog opened but no path is queued");
    QString answer = std::get<QString>(m_answers.front());
    m_answers.pop_front();
    return answer;
}

std::optional<IConversionNotifier::PasswordAnswer> PromptScript::takePassword() {
    if (m_answers.empty() || !std::holds_alternative<PasswordReply>(m_answers.front()))
        qFatal("PromptScript: a password was asked for but no answer is queued");
    // Copied out first, because pop_front() destroys the stored one.
    std::optional<IConversionNotifier::PasswordAnswer> answer =
        std::get<PasswordReply>(m_answers.front()).answer;
    m_answers.pop_front();
    return answer;
}

QStringList PromptScript::takePaths() {
    if (m_answers.empty() || !std::holds_alternative<QStringList>(m_answers.front()))
        qFatal("PromptScript: a dialog for several files opened but no paths are queued");
    QStringList answer = std::get<QStringList>(m_answers.front());
    m_answers.pop_front();
    return answer;
}

SummaryChoice PromptScript::takeSummaryChoice() {
    // Unlike the other take functions this one does not abort. An answer of another kind stays in
    // the queue for the prompt it was meant for.
    if (m_answers.empty() || !std::holds_alternative<SummaryChoice>(m_answers.front()))
        return SummaryChoice::Close;
    const SummaryChoice answer = std::get<SummaryChoice>(m_answers.front());
    m_answers.pop_front();
    return answer;
}
