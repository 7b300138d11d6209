#include "WholeFileWriter.h"

#include "LocalPath.h"
#include "SystemCalls.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hidden name beside the file, unique in its folder; the descriptor is open for writing.
int createTemporary(int folder, const QByteArray& name, QByteArray& temporaryName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = '.' + name + '.' +
                        QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int fd = ::openat(folder, temporaryName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

Result<> writeWholeFile(const QString& fileName,
                        const std::function<Result<>(QIODevice& file)>& write) {
    const auto notWritten = [&](const QString& why) {
        return FailureReason::of(FailureKind::CannotWritePicture, fileName, why);
    };
    // With the error's number, so that the window can say it in its own language.
    const auto failedWith = [&](int error) {
        return FailureReason::ofSystemError(FailureKind::CannotWritePicture, fileName, error);
    };
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folderName = slash > 0 ? fileName.left(slash) : QStringLiteral("/");
    const QByteArray name = encodeLocalPath(fileName.mid(slash + 1));

    bool folderIsLink = false;
    const FileDescriptor folder(openFolderWithoutFollowing(
        AT_FDCWD, encodeLocalPath(folderName).constData(), folderIsLink));
    if (!folder.isOpen()) {
        if (folderIsLink)
            return Failed(FailureReason::of(FailureKind::LinkNotFollowed, folderName));
        return Failed(failedWith(errno));
    }
    struct stat existing {};
    if (::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode))
            return Failed(FailureReason::of(FailureKind::LinkNotFollowed, fileName));
        if (!S_ISREG(existing.st_mode))
            return Failed(
                notWritten(QStringLiteral("something that is not a regular file has that name")));
    }

    QByteArray temporaryName;
    const int fd = createTemporary(folder.get(), name, temporaryName);
    if (fd < 0)
        return Failed(failedWith(errno));
    const auto discard = [&](const FailureReason& why) {
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return Failed(why);
    };
    // The descriptor is closed here, not by QFile, whose close() keeps no error: on network
    // file systems a write's failure may show only there.
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        return discard(notWritten(file.errorString()));
    }
    const Result<> written = write(file);
    const bool flushed = file.flush();
    const int flushError = errno;
    const QFileDevice::FileError systemFailure = file.error();
    const QString systemText = file.errorString();
    file.close();
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    // The system's own reason comes first: an encoder that stops at a failed write only knows
    // that it could not go on.
    if (systemFailure != QFileDevice::NoError)
        return discard(notWritten(systemText));
    if (!written)
        return discard(written.error());
    if (!flushed)
        return discard(failedWith(flushError));
    if (!closed)
        return discard(failedWith(closeError));
    if (::renameat(folder.get(), temporaryName.constData(), folder.get(), name.constData()) != 0)
        return discard(failedWith(errno));
    return {};
}
