#include "ConsoleReporter.h"

#include <QFileInfo>

namespace {

constexpr int kBarWidth = 24;

} // namespace

ConsoleReporter::ConsoleReporter(std::FILE* stream, bool isTerminal, int documentCount)
    : m_stream(stream), m_isTerminal(isTerminal), m_documentCount(documentCount),
      m_documents(documentCount) {
    m_clock.start();
}

QString ConsoleReporter::elapsed() const {
    const qint64 seconds = m_clock.elapsed() / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ConsoleReporter::writeLine(const QString& text) {
    clearProgress();
    std::fputs(qPrintable(text + QLatin1Char('\n')), m_stream);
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
        const DocumentState& document = m_documents[m_current];
        line += QStringLiteral("  %1 (%2 of %3)")
                    .arg(QFileInfo(document.path).fileName())
                    .arg(m_current + 1)
                    .arg(m_documentCount);
        if (document.pages > 0)
            line += QStringLiteral(" page %1/%2").arg(document.page).arg(document.pages);
    }
    line += QStringLiteral("  ") + elapsed();
    // Starting with a return and an erase, the line replaces the one shown before.
    std::fputs(qPrintable(QStringLiteral("\r\033[K") + line), m_stream);
    std::fflush(m_stream);
    m_progressShown = true;
}

void ConsoleReporter::showMessage(const QString& text, const FailureReason& cause) {
    std::lock_guard lock(m_mutex);
    const QString about =
        cause.isFailure() ? QStringLiteral(" (%1)").arg(cause.english()) : QString();
    writeLine(QStringLiteral("tessaly-convert: ") + text + about);
}

void ConsoleReporter::documentStarted(int index, const QString& path) {
    std::lock_guard lock(m_mutex);
    m_documents[index].path = path;
    m_current = index;
    redrawProgress();
}

void ConsoleReporter::pageDone(int index, std::int32_t page, std::int32_t count) {
    std::lock_guard lock(m_mutex);
    m_documents[index].page = page;
    m_documents[index].pages = count;
    m_current = index;
    redrawProgress();
}

void ConsoleReporter::documentDone(int index, bool converted) {
    std::lock_guard lock(m_mutex);
    ++m_done;
    const DocumentState& document = m_documents[index];
    if (!m_isTerminal) {
        writeLine(QStringLiteral("[%1/%2] %3: %4")
                      .arg(m_done)
                      .arg(m_documentCount)
                      .arg(document.path)
                      .arg(!converted ? QStringLiteral("failed")
                           : document.pages == 1
                               ? QStringLiteral("converted, 1 page")
                               : QStringLiteral("converted, %1 pages").arg(document.pages)));
        return;
    }
    redrawProgress();
}

void ConsoleReporter::finish(const QList<bool>& converted, const QStringList& documents,
                             bool interrupted) {
    std::lock_guard lock(m_mutex);
    clearProgress();
    m_isTerminal = false;
    const auto succeeded = static_cast<int>(converted.count(true));
    QString summary = QStringLiteral("Converted %1 of %2 documents in %3.")
                          .arg(succeeded)
                          .arg(m_documentCount)
                          .arg(elapsed());
    if (interrupted)
        summary = QStringLiteral("Interrupted. ") + summary;
    writeLine(summary);
    if (succeeded == m_documentCount)
        return;
    writeLine(QStringLiteral("Not converted:"));
    for (qsizetype i = 0; i < documents.size(); ++i)
        if (!converted.value(i))
            writeLine(QStringLiteral("  ") + documents[i]);
}
