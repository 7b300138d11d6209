/*
 * Turns the counts of a batch into its running line and closing tally. start() wipes the last
 * batch's counts and failures, so it must come before the other calls.
 */
#include "ui/BatchProgress.h"

#include <cmath>

void BatchProgress::start(int documents, Clock::time_point now) {
    *this = BatchProgress();
    m_total = documents;
    m_started = now;
}

void BatchProgress::documentFailed(const QString& failure) {
    m_failures << failure;
}

QString BatchProgress::runningText(Clock::time_point now) const {
    QString text =
        QStringLiteral("已完成 %1/%2 · 已写 %3 页").arg(finished()).arg(m_total).arg(m_pages);
    // With nothing finished, the division below would be by zero; with nothing waiting, no time is
    // left to tell.
    if (finished() == 0 || waiting() == 0)
        return text;
    const double perDocument = std::chrono::duration<double>(now - m_started).count() / finished();
    const double secondsLeft = perDocument * waiting();
    if (secondsLeft < 60)
        return text + QStringLiteral(" · 剩余不到 1 分钟");
    // Rounded up: 10 of 30 documents done in 50 s leaves 100 s, shown as 2 minutes.
    return text + QStringLiteral(" · 剩余约 %1 分钟").arg(int(std::ceil(secondsLeft / 60)));
}

QString BatchProgress::tallyText() const {
    QString text = QStringLiteral("共 %1 个：成功 %2，失败 %3")
                       .arg(m_total)
                       .arg(m_converted)
                       .arg(m_failures.size());
    if (waiting() > 0)
        text += QStringLiteral("，未转换 %1").arg(waiting());
    return text;
}
