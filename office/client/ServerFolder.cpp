#include "office/client/ServerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace office {

namespace {

const QString folderPrefix = QStringLiteral("tessaly-office-");

// A descriptor of the folder itself, which carries the lock; close-on-exec, so that no server
// keeps a folder claimed after its program is gone.
int openFolder(const QString& path) {
    return ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool lockFolder(int folder, int how) {
    while (::flock(folder, how) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

tl::unexpected<FailureReason> noFolder(int error) {
    return Failed(FailureReason::because(FailureKind::CannotStartServer,
                                         FailureCause::NoServerFolder, error));
}

// Removes `path` with everything in it, never following a link: the system's errno when
// something stays.
int removeTree(const QString& path) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    return error.value();
}

} // namespace

Result<ServerFolder> ServerFolder::make() {
    // The program's number in the name tells a person whose folder it is; the lock tells programs.
    const QByteArray pattern = QFile::encodeName(QDir::tempPath() + '/' + folderPrefix +
                                                 QString::number(getpid()) + "-XXXXXX");
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray name = pattern;
        if (::mkdtemp(name.data()) == nullptr)
            return noFolder(errno);
        const QString path = QFile::decodeName(name);
        FileDescriptor lock(openFolder(path));
        if (!lock.isOpen() || !lockFolder(lock.get(), LOCK_SH)) {
            const int error = errno;
            removeTree(path);
            return noFolder(error);
        }
        // Another program's cleaner took the folder for abandoned between its making and its
        // lock: a fresh one is made.
        if (stillNames(AT_FDCWD, name.constData(), lock.get()))
            return ServerFolder(path, std::move(lock));
    }
    return noFolder(0);
}

Result<void> ServerFolder::remove() {
    const QString path = std::exchange(m_path, QString());
    const int error = path.isEmpty() ? 0 : removeTree(path);
    m_lock.reset();
    if (error != 0)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotRemoveFolder, path, error));
    return {};
}

void removeAbandonedServerFolders() {
    QDir temp(QDir::tempPath());
    const QStringList folders =
        temp.entryList({folderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : folders) {
        bool ok = false;
        const pid_t owner = name.mid(folderPrefix.size()).section('-', 0, 0).toInt(&ok);
        if (!ok || owner <= 0)
            continue;
        // A living program of this PID namespace needs no asking. Every container's first
        // process is 1, and this program's own number may be another container's program: for
        // those only the lock tells.
        if (owner != 1 && owner != getpid() && (::kill(owner, 0) == 0 || errno != ESRCH))
            continue;
        const QString path = temp.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink() || info.ownerId() != getuid())
            continue;
        const FileDescriptor folder(openFolder(path));
        // Held while removing, so that the folder is never in two cleaners' hands.
        if (folder.isOpen() && lockFolder(folder.get(), LOCK_EX | LOCK_NB) &&
            stillNames(AT_FDCWD, QFile::encodeName(path).constData(), folder.get()))
            removeTree(path);
    }
}

} // namespace office
