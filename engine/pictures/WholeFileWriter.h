#pragma once

#include "common/Result.h"
#include "engine/pictures/OpenFolder.h"

#include <QString>

#include <functional>

class QIODevice;

// Writes `fileName` so that it appears only when it is complete: `write` fills a hidden
// temporary file beside it, which is then renamed over the name; a failed or interrupted write
// leaves no file under that name (an older file of that name stays). The file is created only
// as a regular file in the folder the name gives: a symbolic link at the folder's own name or at
// the file's name is not followed, and the write fails with that reason. `write` fails with what
// went wrong when it could not write everything; a failure of the system (a full disk, an error
// that shows only when the file is closed, as on network file systems) comes first, with the
// system's text.
Result<> writeWholeFile(const QString& fileName,
                        const std::function<Result<>(QIODevice& file)>& write);

// How far a written file is made to last.
enum class Durability {
    // The rename keeps a crash of the program from leaving half a file; a crash of the machine
    // may still lose it, or leave it empty. Pictures are written so: a completion record syncs
    // a document's pictures together once they are all written.
    ProgramCrash,
    // Also a crash of the machine: the data reach stable storage before the rename, and the
    // folder's entry after it (StableStorage.h).
    MachineCrash,
};

// The same, for the file `name` inside the open `folder`: nothing is looked up by path.
Result<> writeWholeFile(const OpenFolder& folder, const QByteArray& name,
                        const std::function<Result<>(QIODevice& file)>& write,
                        Durability durability = Durability::ProgramCrash);

// Removes what writes interrupted by a crash or a kill left in `folder`: hidden temporary files
// of this writer's naming (".NAME.XXXX.part"), regular files only. Only safe while no other
// writer works in the folder. Fails with why one could not be removed.
Result<> removeLeftTemporaries(const OpenFolder& folder);
