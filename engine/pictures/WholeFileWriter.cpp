#include "WholeFileWriter.h"

#include "LocalPath.h"
#include "SystemCalls.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kTemporaryEnd[] = ".part";

// ".NAME.XXXX.part", as createTemporary names them: XXXX is a number in base 36.
bool isTemporaryName(const QByteArray& name) {
    if (!name.startsWith('.') || !name.endsWith(kTemporaryEnd))
        return false;
    const QByteArray stem = name.chopped(sizeof kTemporaryEnd - 1);
    const qsizetype dot = stem.lastIndexOf('.');
    const QByteArray number = stem.mid(dot + 1);
    return dot > 1 && !number.isEmpty() && number.size() <= 7 &&
           std::all_of(number.begin(), number.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// A hidden name beside the file, unique in its folder; the descriptor is open for writing.
int createTemporary(int folder, const QByteArray& name, QByteArray& temporaryName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = '.' + name + '.' +
                        QByteArray::number(QRandomGenerator::global()->generate(), 36) +
                        kTemporaryEnd;
        const int fd =
            openBeneath(folder, temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

FailureReason writeWholeFile(const QString& fileName,
                             const std::function<QString(QIODevice& file)>& write) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folderName = slash > 0 ? fileName.left(slash) : QStringLiteral("/");
    OpenFolder folder;
    folder.path = folderName;
    // Only the folder's own name is guarded here: a caller that knows where its tree begins
    // opens the folder below it and passes it in.
    const qsizetype parentSlash = folderName.lastIndexOf(QLatin1Char('/'));
    const QString parentName = parentSlash > 0 ? folderName.left(parentSlash) : QStringLiteral("/");
    const QByteArray leaf = encodeLocalPath(folderName.mid(parentSlash + 1));
    const FileDescriptor parent(
        ::open(encodeLocalPath(parentName).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool folderIsLink = false;
    if (parent.isOpen())
        folder.descriptor.reset(openFolderWithoutFollowing(
            parent.get(), leaf.isEmpty() ? "." : leaf.constData(), folderIsLink));
    if (!folder.descriptor.isOpen()) {
        const int error = errno;
        folder.failure = folderIsLink ? FailureReason::of(FailureKind::LinkNotFollowed, folderName)
                                      : FailureReason::of(FailureKind::CannotWritePicture, fileName,
                                                          systemErrorText(error));
    }
    return writeWholeFile(folder, encodeLocalPath(fileName.mid(slash + 1)), write);
}

FailureReason writeWholeFile(const OpenFolder& folder, const QByteArray& name,
                             const std::function<QString(QIODevice& file)>& write) {
    if (folder.failure.isFailure())
        return folder.failure;
    const QString fileName = folder.path + QLatin1Char('/') + decodeLocalPath(name);
    const auto cannotWrite = [&](const QString& why) {
        return FailureReason::of(FailureKind::CannotWritePicture, fileName, why);
    };
    const int at = folder.descriptor.get();
    struct stat existing {};
    if (::fstatat(at, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode))
            return FailureReason::of(FailureKind::LinkNotFollowed, fileName);
        if (!S_ISREG(existing.st_mode))
            return cannotWrite(
                QStringLiteral("something that is not a regular file has that name"));
    }

    QByteArray temporaryName;
    const int fd = createTemporary(at, name, temporaryName);
    if (fd < 0)
        return cannotWrite(systemErrorText(errno));
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlinkat(at, temporaryName.constData(), 0);
        return cannotWrite(file.errorString());
    }
    const QString notWritten = write(file);
    const bool flushed = notWritten.isEmpty() && file.flush();
    const int flushError = errno;
    const QString writeError = file.errorString();
    file.close();
    if (!flushed) {
        ::unlinkat(at, temporaryName.constData(), 0);
        if (file.error() != QFileDevice::NoError)
            return cannotWrite(writeError);
        return cannotWrite(notWritten.isEmpty() ? systemErrorText(flushError) : notWritten);
    }
    // The rename replaces whatever has the name by then, a link too, without following it.
    if (::renameat(at, temporaryName.constData(), at, name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(at, temporaryName.constData(), 0);
        return cannotWrite(systemErrorText(error));
    }
    return {};
}

FailureReason removeLeftTemporaries(const OpenFolder& folder) {
    if (folder.failure.isFailure())
        return folder.failure;
    const int listingFd = openBeneath(folder.descriptor.get(), ".", O_RDONLY | O_DIRECTORY);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (listing == nullptr) {
        const int error = errno;
        if (listingFd >= 0)
            ::close(listingFd);
        return FailureReason::of(FailureKind::CannotMakeFolder, folder.path,
                                 systemErrorText(error));
    }
    QList<QByteArray> left;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray entryName(entry->d_name);
        struct stat status {};
        if (isTemporaryName(entryName) &&
            ::fstatat(folder.descriptor.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            left << entryName;
    }
    ::closedir(listing);
    for (const QByteArray& entryName : left)
        if (::unlinkat(folder.descriptor.get(), entryName.constData(), 0) != 0 && errno != ENOENT)
            return FailureReason::of(FailureKind::CannotWritePicture,
                                     folder.path + QLatin1Char('/') + decodeLocalPath(entryName),
                                     systemErrorText(errno));
    return {};
}
