#pragma once

#include "BatchObserver.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>

// Shows a batch on standard error: on a terminal one progress line that is redrawn in place,
// otherwise one plain line per finished document. Engine messages appear on lines of their own.
class ConsoleReporter : public IBatchObserver {
public:
    ConsoleReporter(std::FILE* stream, bool isTerminal, int documentCount);

    void showMessage(const QString& text, const FailureReason& cause = {}) override;
    void documentStarted(int index, const QString& path) override;
    void pageDone(int index, std::int32_t page, std::int32_t count) override;
    void documentDone(int index, bool converted) override;

    // The closing summary, with the failed documents listed.
    void finish(const QList<bool>& converted, const QStringList& documents, bool interrupted);

private:
    struct DocumentState {
        QString path;
        std::int32_t page = 0;
        std::int32_t pages = 0;
    };
    void writeLine(const QString& text);
    void redrawProgress();
    void clearProgress();
    QString elapsed() const;

    std::mutex m_mutex;
    std::FILE* m_stream;
    bool m_isTerminal;
    int m_documentCount;
    int m_done = 0;
    int m_current = -1;
    QList<DocumentState> m_documents;
    QElapsedTimer m_clock;
    bool m_progressShown = false;
};
