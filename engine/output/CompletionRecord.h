#pragma once

#include "OpenFolder.h"
#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// What a finished conversion leaves in its document's folder, so that a later run can tell a
// complete set of pictures from a partial one: a hidden file per picture format, written
// atomically after the last picture, and removed before the first picture of a new conversion
// in that format is written. A run killed at any moment therefore never leaves a record that
// speaks for pictures it did not finish. The record names its document.
struct CompletionRecord {
    QString source;            // the document
    qint64 sourceBytes = 0;    // its size and time of change when it was converted: a changed
    qint64 sourceModified = 0; // document is converted again
    QString format;            // "jpg", "png" or "bmp"
    std::int32_t size = 0;     // 1 large, 2 medium, 3 small
    int quality = -1;
    QString pages; // the --pages asked for, empty for all
    QString scale; // the scale other than the fixed size ("dpi 300", PictureScale), empty for none
    // The layout other than a picture per page ("long gap 8", PageLayout), empty for pages. Each
    // layout keeps a record of its own, named by its first word, beside that of the pages.
    QString layout;
    QString encoding; // lossless WebP, grey or black and white (encodingText); empty for none
    std::int32_t pageCount = 0;
    // What drew the pictures. Not part of the same conversion: an upgrade alone does not make
    // every picture of a big batch stale.
    QString tessalyVersion;
    QString libreOfficeVersion;

    // The record for converting `source` now with these settings.
    static CompletionRecord describe(const QString& source, const QString& format,
                                     std::int32_t size, int quality, const QString& pages);

    // The same conversion of the same, unchanged document.
    bool sameConversion(const CompletionRecord& other) const;
};

// The record in `folder` for `format` in the layout of `layoutStem` (PageLayout::fileStem,
// empty for pages), if there is a readable one.
bool readCompletionRecord(const OpenFolder& folder, const QString& format, CompletionRecord& record,
                          const QString& layoutStem = {});
// Fails, with the system's reason, when the record could not be written whole.
Result<> writeCompletionRecord(const OpenFolder& folder, const CompletionRecord& record);
// Fails when a record is there and cannot be removed.
Result<> removeCompletionRecord(const OpenFolder& folder, const QString& format,
                                const QString& layoutStem = {});

// The documents that the records in `folder` name, whatever their format, as the bytes of their
// paths.
QList<QByteArray> recordedSources(const OpenFolder& folder);
