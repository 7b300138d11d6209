#pragma once

#include "FailureReason.h"
#include "OpenFolder.h"

#include <QString>

#include <functional>

class QIODevice;

// Writes `fileName` so that it appears only when it is complete: `write` fills a hidden
// temporary file beside it, which is then renamed over the name; a failed or interrupted write
// leaves no file under that name (an older file of that name stays). The file is created only
// as a regular file in the folder the name gives: a symbolic link at the folder's own name or at
// the file's name is not followed, and the write fails with that reason. `write` returns an
// empty text when it has written everything, else what went wrong. The file is not forced to
// the disk: the rename already keeps a crash of the program from leaving half a file.
FailureReason writeWholeFile(const QString& fileName,
                             const std::function<QString(QIODevice& file)>& write);

// The same, for the file `name` inside the open `folder`: nothing is looked up by path.
FailureReason writeWholeFile(const OpenFolder& folder, const QByteArray& name,
                             const std::function<QString(QIODevice& file)>& write);

// Removes what writes interrupted by a crash or a kill left in `folder`: hidden temporary files
// of this writer's naming (".NAME.XXXX.part"), regular files only. Only safe while no other
// writer works in the folder. Returns why one could not be removed, or no reason.
FailureReason removeLeftTemporaries(const OpenFolder& folder);
