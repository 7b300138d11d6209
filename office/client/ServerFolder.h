#pragma once

#include "common/Result.h"
#include "common/SystemCalls.h"

#include <QString>

#include <utility>

// A server's private folder in the temporary folder, and whose it is. A folder belongs to a
// program for as long as that program holds a lock on it: a process number says nothing about a
// program in another PID namespace (a container beside the host, sharing one temporary folder),
// so a folder is taken for abandoned only when nobody holds its lock.
namespace office {

class ServerFolder {
public:
    // Makes a fresh folder (mode 0700) and takes its lock; why not, with the system's errno,
    // when none can be made.
    static Result<ServerFolder> make();
    ServerFolder() = default;

    bool isEmpty() const { return m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    // Removes the folder with everything in it, then lets go of its lock. What stays (a copy of
    // a document, maybe) is told: CannotRemoveFolder with the system's errno.
    Result<void> remove();

private:
    ServerFolder(QString path, FileDescriptor lock)
        : m_path(std::move(path)), m_lock(std::move(lock)) {}
    QString m_path;
    FileDescriptor m_lock; // the folder itself, which carries the lock
};

// Removes the folders that programs killed before they could remove them left behind (with a
// copy of a document in them where the server could not keep its files in memory of its own).
void removeAbandonedServerFolders();

} // namespace office
