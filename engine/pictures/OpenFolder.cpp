#include "OpenFolder.h"

#include "LocalPath.h"

#include <QFile>

Result<std::optional<QByteArray>> readFileIn(const OpenFolder& folder, const QByteArray& name,
                                             qint64 limit) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const QString path = folder.path + QLatin1Char('/') + decodeLocalPath(name);
    const int fd = openBeneath(folder.descriptor.get(), name.constData(), O_RDONLY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return std::optional<QByteArray>();
        if (error == ELOOP)
            return Failed(FailureReason::of(FailureKind::LinkNotFollowed, path));
        return Failed(FailureReason::of(FailureKind::CannotReadFile, path, systemErrorText(error)));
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
