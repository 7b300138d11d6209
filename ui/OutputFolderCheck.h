#pragma once

#include <QString>

#include <cstdint>

// What would stop a batch's first picture from being written into `folder`, said once before
// the batch starts instead of once per page: the folder is missing, takes no new file, or its
// disk has no room for one picture of the chosen format and size. An empty text when none of
// these holds.
QString outputFolderProblem(const QString& folder, const QString& imageFormat,
                            std::int32_t sizeChoice);

// The room a first picture needs: a bitmap's own size; a tenth of that for the compressed
// formats, which a page of a document stays well under.
qint64 roomForFirstPicture(const QString& imageFormat, std::int32_t sizeChoice);

// What a disk with `available` bytes left says when a first picture needs `needed`, or an
// empty text when it has the room.
QString roomProblem(const QString& folder, qint64 available, qint64 needed);
