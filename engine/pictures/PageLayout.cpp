/*
 * Plans where pages go on long pictures and grid sheets from their sizes alone, without touching
 * pixels. planPictures settles the height limit and passes it to planLong or planGrid, which add
 * bands from top to bottom and begin another picture when the next band would not fit. Page and
 * label rectangles count their height from the top of their band, not of the picture.
 */
#include "engine/pictures/PageLayout.h"

#include <algorithm>

QString PageLayout::fileStem() const {
    switch (kind) {
    case Kind::Pages:
        return {};
    case Kind::Long:
        return QStringLiteral("long");
    case Kind::Grid:
        return QStringLiteral("grid");
    }
    return {};
}

QString PageLayout::text() const {
    QString text;
    if (kind == Kind::Long)
        text = QStringLiteral("long gap %1").arg(gap);
    else if (kind == Kind::Grid)
        text = QStringLiteral("grid %1 gap %2").arg(columns).arg(gap);
    if (!text.isEmpty() && maxHeight > 0)
        text += QStringLiteral(" max-height %1").arg(maxHeight);
    return text;
}

int labelHeight(QSize cell) {
    // A cell 1600 tall gets a label of 100; one 160 tall gets 14 instead of 10.
    return std::max(14, cell.height() / 16);
}

namespace {

// The tallest a picture `width` wide may be.
qint64 tallestAllowed(int width, int mostHeight, qint64 mostPixels) {
    // At 1000 wide, 50000000 pixels allow 50000 rows, unless mostHeight is lower. A width of zero
    // is divided by as one.
    return std::min<qint64>(mostHeight, mostPixels / std::max(1, width));
}

QList<PlannedPicture> planLong(const QList<QSize>& pageSizes, int gap, qint64 tallest) {
    int width = 0;
    for (const QSize& size : pageSizes)
        width = std::max(width, size.width());
    QList<PlannedPicture> pictures;
    PlannedPicture current;
    for (int page = 0; page < pageSizes.size(); ++page) {
        const QSize size = pageSizes[page];
        int top = current.bands.isEmpty() ? 0 : current.size.height() + gap;
        // Only a picture that already holds a page is closed, so an oversized page still gets one
        // to itself. With gap 8 and a limit of 2000, pages of 1200 and 800 would end at 2008, so
        // the second begins a new picture.
        if (!current.bands.isEmpty() && top + size.height() > tallest) {
            pictures << current;
            current = {};
            top = 0;
        }
        PictureBand band;
        band.top = top;
        band.height = size.height();
        band.pages << LaidOutPage{page, QRect(QPoint((width - size.width()) / 2, 0), size), {}};
        current.bands << band;
        current.size = QSize(width, top + size.height());
    }
    if (!current.bands.isEmpty())
        pictures << current;
    return pictures;
}

QList<PlannedPicture> planGrid(const QList<QSize>& pageSizes, int columns, int gap, int mostHeight,
                               qint64 mostPixels) {
    QSize cell;
    for (const QSize& size : pageSizes)
        cell = cell.expandedTo(size);
    const int label = labelHeight(cell);
    // Never more columns than pages: three pages with four columns asked for make a sheet three
    // cells wide.
    const int across = std::clamp(columns, 1, std::max(1, static_cast<int>(pageSizes.size())));
    const int width = across * cell.width() + (across + 1) * gap;
    const int rowHeight = cell.height() + label + gap;
    const qint64 tallest = tallestAllowed(width, mostHeight, mostPixels);
    // The top gap is taken off first, as each row brings the gap below it. With cell 100, label
    // 14, gap 8 and a limit of 500, 492 / 122 gives 4 rows, 496 pixels tall. One row is placed
    // even when it exceeds the limit.
    const int rowsPerSheet =
        static_cast<int>(std::max<qint64>(1, (tallest - gap) / std::max(1, rowHeight)));
    QList<PlannedPicture> sheets;
    // Rounded up, so 10 pages in 4 columns take 3 rows.
    const int rows = (static_cast<int>(pageSizes.size()) + across - 1) / across;
    for (int row = 0; row < rows; ++row) {
        if (row % rowsPerSheet == 0)
            sheets << PlannedPicture{QSize(width, gap), {}};
        PlannedPicture& sheet = sheets.last();
        PictureBand band;
        band.top = sheet.size.height();
        band.height = cell.height() + label;
        for (int column = 0; column < across; ++column) {
            const int page = row * across + column;
            if (page >= pageSizes.size())
                break;
            const QSize size = pageSizes[page];
            const int left = gap + column * (cell.width() + gap);
            const QPoint centred(left + (cell.width() - size.width()) / 2,
                                 (cell.height() - size.height()) / 2);
            band.pages << LaidOutPage{page, QRect(centred, size),
                                      QRect(left, cell.height(), cell.width(), label)};
        }
        sheet.bands << band;
        sheet.size.setHeight(band.top + band.height + gap);
    }
    return sheets;
}

} // namespace

QList<PlannedPicture> planPictures(const QList<QSize>& pageSizes, const PageLayout& layout,
                                   int mostHeight, qint64 mostPixels) {
    if (pageSizes.isEmpty())
        return {};
    // The layout's own limit can only lower mostHeight, never raise it.
    const int height = layout.maxHeight > 0 ? std::min(layout.maxHeight, mostHeight) : mostHeight;
    if (layout.kind == PageLayout::Kind::Grid)
        return planGrid(pageSizes, layout.columns, layout.gap, height, mostPixels);
    int width = 0;
    for (const QSize& size : pageSizes)
        width = std::max(width, size.width());
    return planLong(pageSizes, layout.gap, tallestAllowed(width, height, mostPixels));
}
