/*
 * Turns a comma-separated page list into closed intervals once, then answers each lookup by
 * scanning them; overlapping or unordered ranges are kept as given.
 */
#include "cli/PageRanges.h"

#include <QRegularExpression>

#include <limits>

std::optional<PageRanges> PageRanges::parse(const QString& text) {
    // At most nine digits, so toInt cannot overflow 32 bits.
    static const QRegularExpression range(
        QStringLiteral("^\\s*(\\d{1,9})\\s*(-\\s*(\\d{1,9})?)?\\s*$"));
    PageRanges ranges;
    ranges.m_text = text.trimmed();
    if (ranges.m_text.isEmpty())
        return std::nullopt;
    // An empty part, as in "1,,3" or "1,", matches nothing and refuses the whole text.
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = range.match(part);
        if (!match.hasMatch())
            return std::nullopt;
        const std::int32_t first = match.captured(1).toInt();
        std::int32_t last = first;
        // "5" gives 5 to 5, "5-" an open end, "5-7" 5 to 7.
        if (match.hasCaptured(2))
            last = match.hasCaptured(3) ? match.captured(3).toInt()
                                        : std::numeric_limits<std::int32_t>::max();
        if (first < 1 || last < first)
            return std::nullopt;
        ranges.m_ranges.append({first, last});
    }
    return ranges;
}

bool PageRanges::contains(std::int32_t page) const {
    for (const Range& range : m_ranges)
        if (page >= range.first && page <= range.last)
            return true;
    return false;
}
