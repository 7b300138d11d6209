/*
 * Builds the text of a batch's progress line from one snapshot of its figures, keeping nothing
 * between calls. The bar, the rates and the time left are derived from the counts and the elapsed
 * time, and the current document is put last. The finished line is then cut from its end, measured
 * in terminal columns rather than in characters.
 */
#include "cli/ProgressLine.h"

namespace {

constexpr int kBarWidth = 20;

// Columns a terminal gives `text`: East Asian wide characters take two.
int columnsOf(const QString& text) {
    int columns = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is one character: its high half counts for two columns, its low half
        // for none.
        if (c.isLowSurrogate())
            continue;
        const bool wide = c.isHighSurrogate() || (u >= 0x1100 && u <= 0x115F) ||
                          (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
                          (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        columns += wide ? 2 : 1;
    }
    return columns;
}

QString rate(double count, double seconds) {
    const double perSecond = seconds > 0 ? count / seconds : 0;
    // Slow batches (big documents) still show a figure that moves.
    return QString::number(perSecond, 'f', perSecond < 10 ? 2 : 1);
}

} // namespace

QString clockText(std::int64_t seconds) {
    const auto twoDigits = [](std::int64_t value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    // 7509 s is 2 hours, 125 % 60 = 5 minutes and 9 seconds: "2:05:09".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(twoDigits(seconds / 60 % 60))
            .arg(twoDigits(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(twoDigits(seconds % 60));
}

QString progressLine(const ProgressFigures& figures, int width) {
    // Rounded down, so the bar fills only with the last document: 12 of 40 gives 20 * 12 / 40 = 6.
    // An empty batch shows a full bar.
    const int filled =
        figures.documents > 0 ? kBarWidth * figures.documentsDone / figures.documents : kBarWidth;
    const double seconds = static_cast<double>(figures.elapsedMs) / 1000.0;
    const int converted = figures.documentsDone - figures.documentsSkipped;
    const int left = figures.documents - figures.documentsDone;
    // Stays until a document has been converted, as skipped ones give no pace. With 10 converted
    // in 20 s and 5 left, the estimate is 20 / 10 * 5 = 10 s.
    QString eta = QStringLiteral("--:--");
    if (left == 0)
        eta = clockText(0);
    else if (converted > 0)
        eta = clockText(static_cast<std::int64_t>(seconds / converted * left + 0.5));

    QString line = QStringLiteral("[%1%2] %3/%4  %5 docs/s  %6 pages/s  ETA %7  %8")
                       .arg(QString(filled, QLatin1Char('#')))
                       .arg(QString(kBarWidth - filled, QLatin1Char('.')))
                       .arg(figures.documentsDone)
                       .arg(figures.documents)
                       .arg(rate(converted, seconds))
                       .arg(rate(static_cast<double>(figures.pagesWritten), seconds))
                       .arg(eta)
                       .arg(clockText(figures.elapsedMs / 1000));
    // Being last, this is what the cut below shortens first. The cut leaves at most width - 1
    // columns and takes a surrogate pair whole; a width of 0 or 1 leaves the line uncut.
    if (!figures.current.isEmpty())
        line += QStringLiteral("  ") + figures.current;
    // A line longer than the terminal wraps, and the next redraw could not erase it.
    if (width > 1)
        while (!line.isEmpty() && columnsOf(line) >= width)
            line.chop(line.size() >= 2 && line.back().isLowSurrogate() ? 2 : 1);
    return line;
}
