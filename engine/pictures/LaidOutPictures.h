#pragma once

#include "common/FailureReason.h"
#include "engine/pictures/PageExport.h"
#include "engine/pictures/PageLayout.h"

#include <QList>
#include <QStringList>

#include <functional>

class IConversionNotifier;

// What writing a document's long pictures or sheets came to.
struct LaidOutPictures {
    int pictures = 0;  // written
    QStringList files; // their names in the document's folder, in order
    FailureReason failure;
};

// Whether a document's pages are gathered and written together by writeLaidOutPictures rather
// than each as its own file: long pictures and sheets, and TIFF, whose pages share one file.
bool picturesAreGathered(const PageLayout& layout, const QString& format);

// The name of the TIFF that holds every page of a document, in its folder.
inline const QString kMultiPageTiffName = QStringLiteral("pages.tiff");

// Lays the document's pages, in order, out as `layout` asks and writes the pictures into the
// pages' folder (the jobs' `folder`, else the folder of their `fileName`) as
// "<stem>-1.<format>", "<stem>-2.<format>", … (PageLayout::fileStem), each whole or not at all.
// Only one band of pages (a page of a long picture, a row of a sheet) is drawn at a time: JPEG
// and PNG go out row by row, BMP in full colour band by band; the other formats are gathered
// whole, and they and BMP keep their pictures within kMostPicturePixels. A page or a picture too
// large for the format or the bound fails the document before anything is drawn. A page that cannot
// be drawn is left white and fails the document; a picture that cannot be written is told to the
// user once and ends the document. With the layout of pages (TIFF only), every page goes into one
// multi-page file, kMultiPageTiffName, each at its own size. `pageDrawn` hears of each page as it
// is drawn.
LaidOutPictures writeLaidOutPictures(const QList<PageJob>& pages, const PageLayout& layout,
                                     const QString& format, IConversionNotifier& notifier,
                                     const std::function<void(const PageJob&)>& pageDrawn);
