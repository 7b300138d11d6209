#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The pages asked for with --pages: "1", "1-3,7", "5-". Pages past a document's last page are
// simply not there to convert.
class PageRanges {
public:
    // Empty when the text is not a list of pages and ranges counted from 1.
    static std::optional<PageRanges> parse(const QString& text);

    bool contains(std::int32_t page) const;
    const QString& text() const { return m_text; }

private:
    struct Range {
        std::int32_t first;
        std::int32_t last; // INT32_MAX for an open end
    };
    QList<Range> m_ranges;
    QString m_text;
};
