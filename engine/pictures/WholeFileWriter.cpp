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

FailureReason writeWholeFile(const QString& fileName,
                             const std::function<QString(QIODevice& file)>& write) {
    const auto cannotWrite = [&](const QString& why) {
        return FailureReason::of(FailureKind::CannotWritePicture, fileName, why);
    };
    const auto systemFailed = [&](int error) {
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
            return FailureReason::of(FailureKind::LinkNotFollowed, folderName);
        return systemFailed(errno);
    }
    struct stat existing {};
    if (::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode))
            return FailureReason::of(FailureKind::LinkNotFollowed, fileName);
        if (!S_ISREG(existing.st_mode))
            return cannotWrite(
                QStringLiteral("something that is not a regular file has that name"));
    }

    QByteArray temporaryName;
    const int fd = createTemporary(folder.get(), name, temporaryName);
    if (fd < 0)
        return systemFailed(errno);
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return cannotWrite(file.errorString());
    }
    const QString notWritten = write(file);
    const bool flushed = notWritten.isEmpty() && file.flush();
    const int flushError = errno;
    const QString writeError = file.errorString();
    file.close();
    if (!flushed) {
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        if (file.error() != QFileDevice::NoError)
            return cannotWrite(writeError);
        return notWritten.isEmpty() ? systemFailed(flushError) : cannotWrite(notWritten);
    }
    if (::renameat(folder.get(), temporaryName.constData(), folder.get(), name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return systemFailed(error);
    }
    return {};
}
