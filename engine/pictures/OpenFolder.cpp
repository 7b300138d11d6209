/*
 * Reads single files and lists names relative to a folder that is already open. Both functions
 * first hand back the folder's stored failure, and later turn errno into a FailureReason in which
 * the path serves only for the message. The folder's own descriptor is borrowed and stays open,
 * while each call opens another for its own work.
 */
#include "engine/pictures/OpenFolder.h"

#include "common/LocalPath.h"
#include "engine/output/OutputFolderCalls.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

Result<std::optional<QByteArray>> readFileIn(const OpenFolder& folder, const QByteArray& name,
                                             qint64 limit) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const QString path = folder.path + QLatin1Char('/') + decodeLocalPath(name);
    const auto failed = [&](int error) {
        return Failed(FailureReason::ofSystemError(FailureKind::CannotReadFile, path, error));
    };
    // Not blocking: a named pipe under the name must not hold the batch.
    const FileDescriptor file(outputFolderCalls().open(folder.descriptor.get(), name.constData(),
                                                       O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!file.isOpen()) {
        // Saved at once, because later calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT)
            return std::optional<QByteArray>();
        if (error == ELOOP)
            return Failed(FailureReason::of(FailureKind::LinkNotFollowed, path));
        return failed(error);
    }
    struct stat status {};
    // Asks about the open descriptor, not the name, so the type checked is that of the very file
    // read below, even if the name is replaced meanwhile.
    if (::fstat(file.get(), &status) != 0)
        return failed(errno);
    // A named pipe or a folder under the name is no file of this kind.
    if (!S_ISREG(status.st_mode))
        return std::optional<QByteArray>();
    QByteArray bytes;
    char buffer[16 * 1024];
    // With a limit of 20000 the reads ask for at most 16384 and then 3616 bytes. A longer file is
    // cut at the limit without an error.
    while (bytes.size() < limit) {
        const ssize_t got = outputFolderCalls().read(
            file.get(), buffer,
            static_cast<size_t>(std::min<qint64>(sizeof buffer, limit - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(errno);
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return std::optional<QByteArray>(bytes);
}

Result<QList<QByteArray>> namesIn(const OpenFolder& folder) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const auto failed = [&](int error) {
        return Failed(
            FailureReason::ofSystemError(FailureKind::CannotReadFolder, folder.path, error));
    };
    // A descriptor of its own: the listing closes it, and the folder's stays open.
    FileDescriptor listed(
        outputFolderCalls().open(folder.descriptor.get(), ".", O_RDONLY | O_DIRECTORY));
    if (!listed.isOpen())
        return failed(errno);
    DIR* listing = ::fdopendir(listed.get());
    if (listing == nullptr)
        return failed(errno);
    // The listing now owns the descriptor, and without this it would be closed twice. If fdopendir
    // fails, `listed` still holds it.
    listed.release();
    QList<QByteArray> names;
    for (;;) {
        // An error and the end both give null: only errno tells them apart.
        errno = 0;
        const dirent* entry = outputFolderCalls().list(listing);
        if (entry == nullptr) {
            // Taken before closedir, which may set errno itself.
            const int error = errno;
            ::closedir(listing);
            if (error != 0)
                return failed(error);
            return names;
        }
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
}
