#pragma once

#include "common/Result.h"
#include "engine/pictures/OpenFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One picture a completion record vouches for.
struct RecordedPicture {
    QByteArray name; // in the document's folder, as the file system holds it
    qint64 bytes = 0;
    bool operator==(const RecordedPicture&) const = default;
};

// What a finished conversion leaves in its document's folder, so that a later run can tell a
// complete set of pictures from a partial one: a hidden file per picture format, written
// atomically after the last picture, and removed before the first picture of a new conversion
// in that format is written. A run killed at any moment therefore never leaves a record that
// speaks for pictures it did not finish, and the record is written only once those pictures are
// on stable storage, so that a crash of the machine does not leave one either. The record names
// its document and each of its pictures with its size.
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
    QString markup;   // what the pictures show beside the text ("changes"), empty for none
    std::int32_t pageCount = 0;
    // What drew the pictures. Not part of the same conversion: an upgrade alone does not make
    // every picture of a big batch stale.
    QString tessalyVersion;
    QString libreOfficeVersion;
    // The pictures, in page order. A record of an earlier version lists none
    // (picturesListed is false): its pictures are known only by their names.
    QList<RecordedPicture> pictures;
    bool picturesListed = false;

    // The record for converting `source` now with these settings.
    static CompletionRecord describe(const QString& source, const QString& format,
                                     std::int32_t size, int quality, const QString& pages);

    // The same conversion of the same, unchanged document.
    bool sameConversion(const CompletionRecord& other) const;
};

// The record in `folder` for `format` in the layout of `layoutStem` (PageLayout::fileStem,
// empty for pages); nothing when there is none, or what is under its name is no record (a link,
// a named pipe, text that is no record). Fails, with the system's reason, when the system does
// not let it be read: a record that may be there is not taken for none.
Result<std::optional<CompletionRecord>> readCompletionRecord(const OpenFolder& folder,
                                                             const QString& format,
                                                             const QString& layoutStem = {});
// Puts every picture that `record` names on stable storage, with the folder's entries, and takes
// their sizes into the record; then writes the record whole and syncs it and its folder. Fails,
// with the system's reason, when a picture is not there as a regular file or could not be
// synced (then no record is written), or when the record could not be written.
Result<> writeCompletionRecord(const OpenFolder& folder, CompletionRecord& record);

// The first picture that `record` vouches for and that is no longer in `folder` as the record
// says: missing, not a regular file, or of another size. A record of an earlier version lists no
// pictures: then each of `expected`, the names it would vouch for, must be there and not empty.
// Nothing when every picture is there. Fails, with the system's reason, when the system does not
// say what is under a picture's name: it is not taken for missing.
struct PictureUnlikeRecord {
    QByteArray name;
    bool missing = false; // else its size is not the recorded one
};
Result<std::optional<PictureUnlikeRecord>> pictureUnlikeRecord(const OpenFolder& folder,
                                                               const CompletionRecord& record,
                                                               const QList<QByteArray>& expected);
// Fails when a record is there and cannot be removed.
Result<> removeCompletionRecord(const OpenFolder& folder, const QString& format,
                                const QString& layoutStem = {});

// The documents that the records in `folder` name, whatever their format, as the bytes of their
// paths. Fails when the folder cannot be listed or a record there cannot be read.
Result<QList<QByteArray>> recordedSources(const OpenFolder& folder);
