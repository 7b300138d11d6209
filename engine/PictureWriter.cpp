/*
 * Writes a picture under a temporary name beside its destination and renames it into place once it
 * is complete. The folder is opened once, and the check, the creation, the rename and the clean-up
 * all go through that descriptor, so they act on the same folder even if its path changes
 * meanwhile. Each failure after the temporary file is created removes it again.
 */
#include "PictureWriter.h"

#include "LocalPath.h"
#include "PictureEncoder.h"
#include "SystemCalls.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hidden name beside the picture, unique in its folder; the descriptor is open for writing.
int createTemporary(int folder, const QByteArray& pictureName, QByteArray& temporaryName) {
    // O_EXCL refuses a name that already exists, even as a link, so a clash draws another random
    // number. Any other error would only repeat and is returned at once, with errno left for the
    // caller.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = '.' + pictureName + '.' +
                        QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int fd = ::openat(folder, temporaryName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

FailureReason writePicture(const QImage& picture, const QString& fileName, int quality) {
    const auto cannotWrite = [&](const QString& why) {
        return FailureReason::of(FailureKind::CannotWritePicture, fileName, why);
    };
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return cannotWrite(QStringLiteral("no encoder for this format"));
    if (picture.isNull())
        return cannotWrite(QStringLiteral("the picture could not be made (out of memory)"));

    // "out/3.png" splits into the folder "out" and the picture name "3.png".
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folderName = slash > 0 ? fileName.left(slash) : QStringLiteral("/");
    const QByteArray pictureName = encodeLocalPath(fileName.mid(slash + 1));

    bool folderIsLink = false;
    const FileDescriptor folder(openFolderWithoutFollowing(
        AT_FDCWD, encodeLocalPath(folderName).constData(), folderIsLink));
    if (!folder.isOpen()) {
        if (folderIsLink)
            return FailureReason::of(FailureKind::LinkNotFollowed, folderName);
        return cannotWrite(systemErrorText(errno));
    }
    // A name that does not exist yet makes this call fail, which is the normal case for a new
    // picture. The rename would replace a link rather than write through it, so links have to be
    // caught here.
    struct stat existing {};
    if (::fstatat(folder.get(), pictureName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode))
            return FailureReason::of(FailureKind::LinkNotFollowed, fileName);
        if (!S_ISREG(existing.st_mode))
            return cannotWrite(QStringLiteral("something that is not a picture has that name"));
    }

    QByteArray temporaryName;
    const int fd = createTemporary(folder.get(), pictureName, temporaryName);
    if (fd < 0)
        return cannotWrite(systemErrorText(errno));
    QFile file;
    // Once opened, the QFile owns the descriptor and closes it; if opening fails it is still ours
    // to close.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return cannotWrite(file.errorString());
    }
    const bool encoded = encodePicture(picture, format, file, quality);
    // Flushing hands Qt's buffered bytes to the system, so that a full disk shows up before the
    // rename and not after it.
    const bool flushed = encoded && file.flush();
    // Both are taken before close and unlinkat, which can overwrite them.
    const int flushError = errno;
    const QString writeError = file.errorString();
    file.close();
    if (!encoded || !flushed) {
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        if (file.error() != QFileDevice::NoError)
            return cannotWrite(writeError);
        return cannotWrite(encoded ? systemErrorText(flushError)
                                   : QStringLiteral("the picture could not be encoded"));
    }
    // The rename replaces an older picture in one step, so a reader finds either the old file or
    // the whole new one.
    if (::renameat(folder.get(), temporaryName.constData(), folder.get(),
                   pictureName.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return cannotWrite(systemErrorText(error));
    }
    return {};
}

bool savePicture(const QImage& picture, const QString& fileName) {
    return !writePicture(picture, fileName).isFailure();
}
