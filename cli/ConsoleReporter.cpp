#include "ConsoleReporter.h"

#include "LocalPath.h"

namespace {

constexpr int kBarWidth = 24;

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

ConsoleReporter::ConsoleReporter(std::FILE* stream, bool isTerminal, QStringList documents)
    : m_stream(stream), m_isTerminal(isTerminal), m_documents(std::move(documents)),
      m_documentCount(static_cast<int>(m_documents.size())), m_states(m_documentCount) {
    m_clock.start();
}

QString ConsoleReporter::elapsed() const {
    const qint64 seconds = m_clock.elapsed() / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ConsoleReporter::writeLine(const QString& text) {
    clearProgress();
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), m_stream);
    std::fflush(m_stream);
    redrawProgress();
}

void ConsoleReporter::clearProgress() {
    if (m_progressShown)
        std::fputs("\r\033[K", m_stream);
    m_progressShown = false;
}

void ConsoleReporter::redrawProgress() {
    if (!m_isTerminal)
        return;
    const int filled = m_documentCount ? kBarWidth * m_done / m_documentCount : kBarWidth;
    QString line = QStringLiteral("[%1%2] %3/%4")
                       .arg(QString(filled, QLatin1Char('#')))
                       .arg(QString(kBarWidth - filled, QLatin1Char('.')))
                       .arg(m_done)
                       .arg(m_documentCount);
    if (m_current >= 0) {
        const DocumentState& document = m_states[m_current];
        line += QStringLiteral("  %1 (%2 of %3)")
                    .arg(printablePath(fileNameOf(m_documents[m_current])))
                    .arg(m_current + 1)
                    .arg(m_documentCount);
        if (document.pages > 0)
            line += QStringLiteral(" page %1/%2").arg(document.page).arg(document.pages);
    }
    line += QStringLiteral("  ") + elapsed();
    // Starting with a return and an erase, the line replaces the one shown before.
    const QByteArray bytes = (QStringLiteral("\r\033[K") + line).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
    m_progressShown = true;
}

void ConsoleReporter::showMessage(const QString& text, const FailureReason& cause) {
    std::lock_guard lock(m_mutex);
    const QString about =
        cause.isFailure() ? QStringLiteral(" (%1)").arg(printablePath(cause.english())) : QString();
    writeLine(QStringLiteral("tessaly-convert: ") + text + about);
}

void ConsoleReporter::documentStarted(int index) {
    std::lock_guard lock(m_mutex);
    m_current = index;
    redrawProgress();
}

void ConsoleReporter::pageWritten(int index, std::int32_t page, std::int32_t count) {
    std::lock_guard lock(m_mutex);
    m_states[index].page = page;
    m_states[index].pages = count;
    m_current = index;
    redrawProgress();
}

void ConsoleReporter::documentDone(int index, const DocumentOutcome& outcome) {
    std::lock_guard lock(m_mutex);
    ++m_done;
    QString result;
    if (!outcome.converted)
        result = QStringLiteral("failed: ") + outcome.reason.english();
    else if (outcome.skipped)
        result = QStringLiteral("skipped, already converted to %1").arg(outcome.folder);
    else if (outcome.pages == 1)
        result = QStringLiteral("converted, 1 page, to %1").arg(outcome.folder);
    else
        result =
            QStringLiteral("converted, %1 pages, to %2").arg(outcome.pages).arg(outcome.folder);
    writeDocumentLine(index, result);
}

void ConsoleReporter::writeDocumentLine(int index, const QString& result) {
    writeLine(QStringLiteral("[%1/%2] %3: %4")
                  .arg(m_done)
                  .arg(m_documentCount)
                  .arg(printablePath(m_documents.value(index)))
                  .arg(printablePath(result)));
}

void ConsoleReporter::finish(const QList<DocumentOutcome>& outcomes, bool interrupted) {
    std::lock_guard lock(m_mutex);
    clearProgress();
    m_isTerminal = false;
    int converted = 0;
    int skippedCount = 0;
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].skipped)
            ++skippedCount;
        else if (outcomes[i].converted)
            ++converted;
    }
    QString summary =
        QStringLiteral("Converted %1 of %2 documents").arg(converted).arg(m_documentCount);
    if (skippedCount > 0)
        summary += QStringLiteral(", skipped %1 converted before").arg(skippedCount);
    summary += QStringLiteral(" in %1.").arg(elapsed());
    if (interrupted)
        summary = QStringLiteral("Interrupted. ") + summary;
    writeLine(summary);
    if (converted + skippedCount == m_documentCount)
        return;
    writeLine(QStringLiteral("Not converted:"));
    for (qsizetype i = 0; i < outcomes.size(); ++i)
        if (!outcomes[i].converted)
            writeLine(QStringLiteral("  %1: %2")
                          .arg(printablePath(m_documents.value(i)))
                          .arg(printablePath(outcomes[i].reason.english())));
}
