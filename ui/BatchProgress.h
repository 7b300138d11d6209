#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// The numbers of a running batch as the window shows them beside the busy indicator
// ("已完成 37/200 · 已写 112 页 · 剩余约 6 分钟"), and its tally at the end
// ("共 200 个：成功 195，失败 5"). Time left is the time taken so far per finished document
// times the documents still to come.
class BatchProgress {
public:
    using Clock = std::chrono::steady_clock;

    void start(int documents, Clock::time_point now);
    void pageWritten() { ++m_pages; }
    void documentConverted() { ++m_converted; }
    // `failure`: the document and why, one line of the list of failures.
    void documentFailed(const QString& failure);

    int total() const { return m_total; }
    int finished() const { return m_converted + int(m_failures.size()); }
    int converted() const { return m_converted; }
    int waiting() const { return m_total - finished(); }
    const QStringList& failures() const { return m_failures; }

    QString runningText(Clock::time_point now) const;
    // Documents that a stopped batch never finished are counted as not converted.
    QString tallyText() const;

private:
    int m_total = 0;
    int m_converted = 0;
    int m_pages = 0;
    QStringList m_failures;
    Clock::time_point m_started;
};
