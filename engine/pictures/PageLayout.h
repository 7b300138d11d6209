#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// How a document's pages are laid out in its pictures: one picture per page, one long picture
// of every page stacked top to bottom (split where it would grow too tall), or sheets of small
// pages in columns, each with its number under it.
struct PageLayout {
    enum class Kind { Pages, Long, Grid };
    Kind kind = Kind::Pages;
    int columns = 4;   // across a sheet
    int gap = 8;       // pixels of light grey between pages (and round a sheet's cells)
    int maxHeight = 0; // the tallest picture asked for; 0: as tall as the format allows

    static constexpr int kDefaultColumns = 4;
    static constexpr int kDefaultGap = 8;

    bool isPages() const { return kind == Kind::Pages; }
    // The pictures' names before their number: "long" (long-1.jpg, …), "grid"; empty for pages.
    QString fileStem() const;
    // What a completion record keeps of it: "long gap 8", "grid 4 gap 8 max-height 4000"; empty
    // for pages.
    QString text() const;
    bool operator==(const PageLayout&) const = default;
};

// Where one page goes on a picture.
struct LaidOutPage {
    int page = 0; // its place among the pages laid out, from 0
    QRect area;   // its picture, at its own size
    QRect label;  // where its number goes under it on a sheet; empty on a long picture
};

// Rows of a picture drawn together: one page of a long picture, one row of a sheet.
struct PictureBand {
    int top = 0;
    int height = 0;
    QList<LaidOutPage> pages;
};

struct PlannedPicture {
    QSize size;
    QList<PictureBand> bands; // top to bottom; what lies between and around them is grey
};

// The light grey between pages.
inline constexpr unsigned kGapColour = 0xffe0e0e0u;

// The pictures of `layout` (not Pages) for pages whose pictures have `pageSizes`, each picture
// at most `mostHeight` tall and `mostPixels` large: a long picture as wide as the widest page,
// narrower pages centred; sheets of cells as large as the largest page with room for its
// number. A new picture begins at a page (or a sheet's row) that would make one too tall; a
// page taller than that alone is a picture of its own.
QList<PlannedPicture> planPictures(const QList<QSize>& pageSizes, const PageLayout& layout,
                                   int mostHeight, qint64 mostPixels);

// The height of the band under a sheet's page that holds its number.
int labelHeight(QSize cell);
