/*
 * Turns the events of a running batch into text on one stream, keeping a single progress line at
 * the bottom while permanent lines scroll above it. The event methods and finish() take the mutex
 * and then call the private helpers, which expect it to be held; the mutex is not recursive, so a
 * helper that locked it, or one event method calling another, could deadlock. Permanent text goes
 * through writeLine(), which erases the progress line, prints, and draws it again. finish()
 * belongs last, since it switches the progress line off for good.
 */
#include "cli/ConsoleReporter.h"

#include "cli/ProgressLine.h"
#include "common/LocalPath.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// For /a/b.doc the last slash is at 2, so the result starts at 3: b.doc. Without a slash
// lastIndexOf gives -1, and mid(0) returns the whole text.
QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Members are set in the order the header declares them, so `m_documents` holds the list before
// `m_documentCount` and then `m_states` are sized from it. Quiet is treated as having no terminal,
// which is what keeps the progress line away.
ConsoleReporter::ConsoleReporter(std::FILE* stream, bool isTerminal, QStringList documents,
                                 Verbosity verbosity)
    : m_stream(stream), m_isTerminal(isTerminal && verbosity != Verbosity::Quiet),
      m_verbosity(verbosity), m_documents(std::move(documents)),
      m_documentCount(static_cast<int>(m_documents.size())), m_states(m_documentCount) {
    m_clock.start();
}

QString ConsoleReporter::elapsed() const {
    return clockText(m_clock.elapsed() / 1000);
}

// Asked anew at each redraw, so a resized window is followed. 80 columns stand in when the stream
// is no terminal or reports a width of 0.
int ConsoleReporter::terminalWidth() const {
    winsize size{};
    if (::ioctl(::fileno(m_stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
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
    ProgressFigures figures;
    figures.documentsDone = m_done;
    figures.documentsSkipped = m_skipped;
    figures.documents = m_documentCount;
    figures.pagesWritten = m_pagesWritten;
    figures.elapsedMs = m_clock.elapsed();
    // No document is current before the first event, and the page figures appear once one of its
    // pages has been written.
    if (m_current >= 0) {
        const DocumentState& document = m_states[m_current];
        figures.current = printablePath(fileNameOf(m_documents[m_current]));
        if (document.pages > 0)
            figures.current += QStringLiteral(" page %1/%2").arg(document.page).arg(document.pages);
    }
    const QString line = progressLine(figures, terminalWidth());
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
    // With several documents under way, the line shows the one heard from last; `m_states` keeps
    // the pages of the others for when they come up again.
    m_current = index;
    redrawProgress();
}

void ConsoleReporter::pageWritten(int index, std::int32_t page, std::int32_t count) {
    std::lock_guard lock(m_mutex);
    m_states[index].page = page;
    m_states[index].pages = count;
    m_current = index;
    ++m_pagesWritten;
    // writeLine() redraws the progress line itself, so the redraw is needed in the other branch
    // alone.
    if (m_verbosity == Verbosity::Verbose)
        writeLine(QStringLiteral("[%1/%2] %3: page %4 of %5 written")
                      .arg(m_done)
                      .arg(m_documentCount)
                      .arg(printablePath(m_documents.value(index)))
                      .arg(page)
                      .arg(count));
    else
        redrawProgress();
}

void ConsoleReporter::documentDone(int index, const DocumentOutcome& outcome) {
    std::lock_guard lock(m_mutex);
    // Counted before the line is written, so the first document to finish reads [1/N] whatever its
    // index. Failures and skips count as well.
    ++m_done;
    if (outcome.skipped)
        ++m_skipped;
    if (outcome.converted && m_verbosity == Verbosity::Quiet) {
        redrawProgress();
        return;
    }
    QString result;
    // Failure is judged first, so a skipped document must come with `converted` set too, or it
    // would be told as failed.
    if (!outcome.converted)
        result = QStringLiteral("failed: ") + outcome.reason.english();
    else if (outcome.skipped)
        result = QStringLiteral("skipped, already converted to %1").arg(outcome.folder);
    else if (outcome.pages == 1)
        result = QStringLiteral("converted, 1 page, to %1").arg(outcome.folder);
    else
        result =
            QStringLiteral("converted, %1 pages, to %2").arg(outcome.pages).arg(outcome.folder);
    if (outcome.converted && !outcome.skipped && !outcome.files.isEmpty())
        result += QStringLiteral(": ") + outcome.files.join(QStringLiteral(", "));
    if (outcome.converted && outcome.openedWithPassword)
        result += QStringLiteral(" (opened with a password)");
    if (outcome.converted && !outcome.pictureUnlikeRecord.isEmpty())
        result += (outcome.pictureMissing
                       ? QStringLiteral(" (again: %1 of the earlier conversion was missing)")
                       : QStringLiteral(" (again: %1 of the earlier conversion had changed)"))
                      .arg(outcome.pictureUnlikeRecord);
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
    // writeLine() ends by redrawing the progress line, which would otherwise land between the
    // lines of the summary.
    m_isTerminal = false;
    // Quiet, every failure has had its line already.
    if (m_verbosity == Verbosity::Quiet)
        return;
    int converted = 0;
    int skippedCount = 0;
    // With 10 documents, 6 converted, 3 skipped and 1 failed, the summary says 6 of 10 and skipped
    // 3; as 6 + 3 is not 10, the failed one is then listed with its reason. Skipped is asked first
    // because such an outcome carries `converted` as well.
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
