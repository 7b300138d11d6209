#pragma once

#include "cli/ConvertOptions.h"
#include "engine/batch/BatchObserver.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>

// Shows a batch on standard error: one line per finished document, saying where its pictures
// went or why it failed, and on a terminal a progress line below them that is redrawn in place,
// with the rates and the time left. Engine messages appear on lines of their own. Quiet, only
// failures and messages are shown; verbose, also every page. Paths are shown with control
// characters escaped.
class ConsoleReporter : public IBatchObserver {
public:
    ConsoleReporter(std::FILE* stream, bool isTerminal, QStringList documents,
                    Verbosity verbosity = Verbosity::Normal);

    void showMessage(const QString& text, const FailureReason& cause = {}) override;
    void documentStarted(int index) override;
    void pageWritten(int index, std::int32_t page, std::int32_t count) override;
    // Says where the pictures went, or that an earlier run converted the document already, or
    // why it failed.
    void documentDone(int index, const DocumentOutcome& outcome) override;

    // The closing summary, with the documents not converted and why; skipped documents count
    // as done.
    void finish(const QList<DocumentOutcome>& outcomes, bool interrupted);

private:
    struct DocumentState {
        std::int32_t page = 0;
        std::int32_t pages = 0;
    };
    void writeLine(const QString& text);
    // "[done/count] DOCUMENT: RESULT", the document's own line.
    void writeDocumentLine(int index, const QString& result);
    void redrawProgress();
    void clearProgress();
    QString elapsed() const;
    int terminalWidth() const;

    std::mutex m_mutex;
    std::FILE* m_stream;
    bool m_isTerminal;
    const Verbosity m_verbosity;
    const QStringList m_documents;
    const int m_documentCount;
    int m_done = 0;
    int m_skipped = 0;
    std::int64_t m_pagesWritten = 0;
    int m_current = -1;
    QList<DocumentState> m_states;
    QElapsedTimer m_clock;
    bool m_progressShown = false;
};
