#include "engine/pictures/OpenFolder.h"

#include "common/LocalPath.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

Result<std::optional<QByteArray>> readFileIn(const OpenFolder& folder, const QByteArray& name,
                                             qint64 limit) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const QString path = folder.path + QLatin1Char('/') + decodeLocalPath(name);
    // Not blocking: a named pipe under the name must not hold the batch.
    const int fd =
        openBeneath(folder.descriptor.get(), name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return std::optional<QByteArray>();
        if (error == ELOOP)
            return Failed(FailureReason::of(FailureKind::LinkNotFollowed, path));
        return Failed(FailureReason::ofSystemError(FailureKind::CannotReadFile, path, error));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Failed(FailureReason::of(FailureKind::CannotReadFile, path,
                                        QStringLiteral("not a regular file")));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Failed(FailureReason::of(FailureKind::CannotReadFile, path, file.errorString()));
    }
    const QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError)
        return Failed(FailureReason::of(FailureKind::CannotReadFile, path, file.errorString()));
    return std::optional<QByteArray>(bytes);
}

Result<QList<QByteArray>> namesIn(const OpenFolder& folder) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    // A descriptor of its own: the listing closes it, and the folder's stays open.
    FileDescriptor listed(openBeneath(folder.descriptor.get(), ".", O_RDONLY | O_DIRECTORY));
    DIR* listing = listed.isOpen() ? ::fdopendir(listed.get()) : nullptr;
    if (listing == nullptr)
        return Failed(
            FailureReason::ofSystemError(FailureKind::CannotReadFolder, folder.path, errno));
    listed.release();
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing))
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(listing);
    return names;
}
