#pragma once

#include "common/FailureReason.h"
#include "common/Result.h"
#include "common/SystemCalls.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A folder held open while files are written into it: every name inside it is resolved against
// the descriptor, never again through the path, so that a folder on the way swapped for a link
// meanwhile changes nothing. When the folder could not be opened, `failure` says why, and every
// write into it fails with that reason without touching the disk.
struct OpenFolder {
    FileDescriptor descriptor;
    QString path; // for messages: where the folder was when it was opened
    FailureReason failure;
};

// The whole of the small file `name` in `folder` (at most `limit` bytes are read), opened
// without following a link; no value when no file is there (nothing, or a named pipe or a
// folder under the name). A link there fails with LinkNotFollowed; a file the system does not
// let be read, with CannotReadFile and the system's error.
Result<std::optional<QByteArray>> readFileIn(const OpenFolder& folder, const QByteArray& name,
                                             qint64 limit = 1 << 20);

// The names in `folder`, "." and ".." left out; read through the descriptor, as every name in it
// is. A folder that cannot be listed, to its end, fails with CannotReadFolder and the system's
// error.
Result<QList<QByteArray>> namesIn(const OpenFolder& folder);
