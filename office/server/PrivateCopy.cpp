#include "office/server/PrivateCopy.h"

#include "common/OfficeLimits.h"

#include "common/SystemCalls.h"
#include "office/server/ServerCalls.h"
#include "office/server/WordSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace office::server {

namespace {

// Far above any real document; a bigger file is refused before it fills the memory twice.
constexpr qint64 maxDocumentBytes = kMostDocumentBytes;

QString safeSuffix(const QString& fileName) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return plain.match(suffix).hasMatch() ? QStringLiteral(".") + suffix : QString();
}

// The document's own file name, for the copy. Only a plain last component is taken, never a folder
// of it, in a folder the copy has to itself; a name that is no such component, or that a file
// system or a URL could take otherwise, gives "document" with the extension instead.
QString copyName(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const QByteArray encoded = QFile::encodeName(name);
    const bool plain =
        !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
        !name.startsWith(QLatin1Char('.')) && encoded.size() <= 200 &&
        QFile::decodeName(encoded) == name && std::none_of(name.begin(), name.end(), [](QChar c) {
            return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
        });
    return plain ? name : QStringLiteral("document") + safeSuffix(fileName);
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file. -1 on a read error,
// with errno.
qint64 readAt(int file, char* data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = serverCalls().readAt(
            file, data + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// Writes all of `data`: 0, or the errno of the write that failed.
int writeWhole(int file, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t put = write(file, data, static_cast<size_t>(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        data += put;
        size -= put;
    }
    return 0;
}

} // namespace

Result<QString> makePrivateCopy(int source, const QString& fileName, const QString& privateDir) {
    const auto unreadable = [&](int error) {
        return Failed(FailureReason::ofSystemError(FailureKind::CannotReadFile, fileName, error));
    };
    struct stat status {};
    if (source < 0)
        return Failed(FailureReason::of(FailureKind::FileMissing, fileName));
    if (fstat(source, &status) != 0)
        return unreadable(errno);
    if (!S_ISREG(status.st_mode))
        return Failed(FailureReason::of(FailureKind::FileMissing, fileName));
    if (status.st_size == 0)
        return Failed(FailureReason::of(FailureKind::FileEmpty, fileName));
    if (status.st_size > maxDocumentBytes)
        return Failed(FailureReason::of(FailureKind::TooLarge, fileName));

    QByteArray head(wordSignatureBytes, Qt::Uninitialized);
    const qint64 headSize = readAt(source, head.data(), head.size(), 0);
    if (headSize < 0)
        return unreadable(errno);
    head.truncate(headSize);
    if (head.isEmpty())
        return Failed(FailureReason::of(FailureKind::FileEmpty, fileName));
    if (!looksLikeWordDocument(head, status.st_size))
        return Failed(FailureReason::about(FailureKind::NotWordDocument, fileName,
                                           FailureCause::NoConvertibleContents));

    const QString path = privateDir + QLatin1Char('/') + copyName(fileName);
    const FileDescriptor target(open(QFile::encodeName(path).constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!target.isOpen())
        return Failed(FailureReason::ofSystemError(FailureKind::CannotWriteFile, path, errno));
    // Whatever the file grows to while it is copied, no more than the limit is taken.
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 offset = 0;
    std::optional<FailureReason> failure;
    while (!failure) {
        const qint64 got = readAt(source, buffer.data(), chunk, offset);
        if (got < 0) {
            failure = FailureReason::ofSystemError(FailureKind::CannotReadFile, fileName, errno);
            break;
        }
        if (got == 0)
            break;
        offset += got;
        if (offset > maxDocumentBytes)
            failure = FailureReason::of(FailureKind::TooLarge, fileName);
        else if (const int error = writeWhole(target.get(), buffer.constData(), got); error != 0)
            failure = FailureReason::ofSystemError(FailureKind::CannotWriteFile, path, error);
    }
    // A container is judged by what it holds, which only the whole file shows.
    if (!failure)
        if (const FailureCause refusal = containerRefusal(path, head);
            refusal != FailureCause::None)
            failure = FailureReason::about(FailureKind::NotWordDocument, fileName, refusal);
    if (failure) {
        QFile::remove(path);
        return Failed(*failure);
    }
    return path;
}

} // namespace office::server
