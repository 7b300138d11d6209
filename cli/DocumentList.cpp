#include "cli/DocumentList.h"

#include "common/DocumentFileName.h"
#include "common/LocalPath.h"
#include "common/SystemCalls.h"

#include <QDir>
#include <QMap>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows links, so a link to a folder that is named directly is searched, unlike one met during
// the walk.
bool isFolder(const QString& path) {
    struct stat status {};
    return ::stat(encodeLocalPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Looks without waiting, as the timeout is 0. With a negative descriptor there is nothing to
// watch, and the answer is no.
bool hasStopped(int stoppedFd) {
    if (stoppedFd < 0)
        return false;
    pollfd stopped{stoppedFd, POLLIN, 0};
    return ::poll(&stopped, 1, 0) > 0;
}

FailureReason cannotRead(const QString& path, int error) {
    return FailureReason::of(FailureKind::CannotReadFolder, printablePath(path),
                             systemErrorText(error));
}

// Every Word document below `folder`, with the folder it lies in relative to `top`; what
// cannot be looked into goes to `unsearched`. False when stopped.
bool search(const QString& top, const QString& relative, QMap<QString, QString>& found,
            QList<DocumentList::Unsearched>& unsearched, int stoppedFd) {
    if (hasStopped(stoppedFd))
        return false;
    const QString folder = relative.isEmpty() ? top : top + QLatin1Char('/') + relative;
    const QByteArray encoded = encodeLocalPath(folder);
    // The system refuses such a path anyway, and would say only that the name is too long.
    if (encoded.size() >= PATH_MAX) {
        unsearched.append({folder, cannotRead(folder, ENAMETOOLONG)});
        return true;
    }
    DIR* listing = ::opendir(encoded.constData());
    if (listing == nullptr) {
        unsearched.append({folder, cannotRead(folder, errno)});
        return true;
    }
    QList<QString> subfolders;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            if (errno != 0)
                unsearched.append({folder, cannotRead(folder, errno)});
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString decoded = decodeLocalPath(name);
        const QString child = relative.isEmpty() ? decoded : relative + QLatin1Char('/') + decoded;
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since the listing: nothing was lost. Anything else hides what it is.
            if (errno != ENOENT)
                unsearched.append({top + QLatin1Char('/') + child,
                                   cannotRead(top + QLatin1Char('/') + child, errno)});
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            subfolders << child;
            continue;
        }
        // A link to a document is a document; a link to a folder is not searched.
        struct stat target {};
        const bool file = S_ISREG(status.st_mode) ||
                          (S_ISLNK(status.st_mode) &&
                           ::fstatat(::dirfd(listing), entry->d_name, &target, 0) == 0 &&
                           S_ISREG(target.st_mode));
        if (file && hasDocumentExtension(decoded))
            found.insert(top + QLatin1Char('/') + child, relative);
    }
    ::closedir(listing);
    for (const QString& subfolder : subfolders)
        if (!search(top, subfolder, found, unsearched, stoppedFd))
            return false;
    return true;
}

// The whole of `fd`, read as it comes, so that a stop is seen while a producer is silent.
Result<QByteArray> readUntilEnd(int fd, const QString& source, int stoppedFd) {
    const auto cannotReadList = [&](int error) {
        return Failed(FailureReason::of(FailureKind::CannotReadList, printablePath(source),
                                        systemErrorText(error)));
    };
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        pollfd watched[] = {{fd, POLLIN, 0}, {stoppedFd, POLLIN, 0}};
        // Waits without a time limit. The second entry is passed only when there is a stop
        // descriptor.
        if (::poll(watched, stoppedFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return cannotReadList(errno);
        }
        // Tested before reading, so a stop wins even when more data is ready; what was read so far
        // is dropped.
        if (stoppedFd >= 0 && watched[1].revents != 0)
            return Failed(FailureReason::of(FailureKind::Stopped));
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // An interrupted read, or a non-blocking descriptor with nothing to give yet, goes back to
        // waiting.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return cannotReadList(errno);
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

Result<QByteArray> readList(const QString& source, int stoppedFd) {
    if (source == QLatin1String("-"))
        return readUntilEnd(STDIN_FILENO, source, stoppedFd);
    // Not blocking: opening a named pipe would wait for its writer, and no stop would be seen
    // meanwhile. Reading waits for the writer instead, and for the stop.
    const FileDescriptor fd(
        ::open(encodeLocalPath(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        return Failed(FailureReason::of(FailureKind::CannotReadList, printablePath(source),
                                        systemErrorText(errno)));
    return readUntilEnd(fd.get(), source, stoppedFd);
}

} // namespace

Result<DocumentList> gatherDocuments(const DocumentSources& sources, int stoppedFd) {
    DocumentList list;
    const QDir base(sources.workingDir);
    QStringList given = sources.arguments;
    if (!sources.filesFrom.isEmpty()) {
        const Result<QByteArray> bytes = readList(sources.filesFrom, stoppedFd);
        if (!bytes)
            return Failed(bytes.error());
        // The end of the last line leaves an empty piece: "a.doc\n" splits into "a.doc" and "".
        // Empty pieces are skipped below, as they would otherwise resolve to the working folder.
        for (QByteArray line : bytes->split(sources.nullSeparated ? '\0' : '\n')) {
            // Lists written on Windows end their lines with CR LF; no document name ends with
            // a CR that a list could mean.
            if (!sources.nullSeparated && line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                given << decodeLocalPath(line);
        }
    }

    QMap<QString, QString> documents; // path -> subfolder; sorted and each once
    for (const QString& item : given) {
        // Cleaning makes spellings equal, so x.doc and sub/../x.doc become one key. Links are not
        // resolved.
        const QString path = QDir::cleanPath(base.absoluteFilePath(item));
        if (!isFolder(path)) {
            // A path that is not a folder is taken whatever its ending, and even if it does not
            // exist. The empty subfolder places it directly in the output folder.
            documents.insert(path, QString());
            continue;
        }
        if (!sources.recursive)
            return Failed(FailureReason::of(FailureKind::NeedsRecursive, printablePath(item)));
        if (!search(path, QString(), documents, list.unsearched, stoppedFd))
            return Failed(FailureReason::of(FailureKind::Stopped));
    }
    // The two lists run in step: the same index gives a document and its subfolder. The sorted
    // order makes a document's place independent of the order in which the names were given.
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        list.paths << it.key();
        list.subfolders << it.value();
    }
    return list;
}
