#include "OpenFolder.h"

#include "LocalPath.h"

#include <QFile>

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
