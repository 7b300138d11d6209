#include "office/server/PrivateCopy.h"

#include "common/OfficeLimits.h"

#include "common/WordErrors.h"
#include "office/server/WordSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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

PrivateCopy refused(automation::HRESULT failure, const QString& reason) {
    PrivateCopy copy;
    copy.failure = failure;
    copy.reason = reason;
    return copy;
}

PrivateCopy refused(automation::HRESULT failure, const char* reason) {
    return refused(failure, QString::fromLatin1(reason));
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file. -1 on a read error.
qint64 readAt(int file, char* data, qint64 size, qint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = pread(file, data + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(offset + done));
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

bool writeWhole(int file, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t put = write(file, data, static_cast<size_t>(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

} // namespace

PrivateCopy makePrivateCopy(int source, const QString& fileName, const QString& privateDir) {
    struct stat status {};
    if (source < 0 || fstat(source, &status) != 0 || !S_ISREG(status.st_mode))
        return refused(word_error::FileMissing, "the document does not exist or cannot be read");
    if (status.st_size == 0)
        return refused(word_error::FileEmpty, "the file is empty");
    if (status.st_size > maxDocumentBytes)
        return refused(word_error::TooLarge, "the document is too large");

    QByteArray head(wordSignatureBytes, Qt::Uninitialized);
    const qint64 headSize = readAt(source, head.data(), head.size(), 0);
    if (headSize < 0)
        return refused(word_error::FileMissing, "the document cannot be read");
    head.truncate(headSize);
    if (head.isEmpty())
        return refused(word_error::FileEmpty, "the file is empty");
    if (!looksLikeWordDocument(head, status.st_size))
        return refused(word_error::NotWordDocument, kUnknownContents);

    PrivateCopy copy;
    copy.path = privateDir + QLatin1Char('/') + copyName(fileName);
    const int target = open(QFile::encodeName(copy.path).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (target < 0)
        return refused(automation::E_FAIL, "the private copy of the document cannot be written");
    // Whatever the file grows to while it is copied, no more than the limit is taken.
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 offset = 0;
    bool ok = true;
    bool readFailed = false;
    while (ok) {
        const qint64 got = readAt(source, buffer.data(), chunk, offset);
        if (got < 0) {
            readFailed = true;
            break;
        }
        if (got == 0)
            break;
        offset += got;
        ok = offset <= maxDocumentBytes && writeWhole(target, buffer.constData(), got);
    }
    close(target);
    // A container is judged by what it holds, which only the whole file shows.
    if (!readFailed && ok) {
        if (const QString refusal = containerRefusal(copy.path, head); !refusal.isEmpty()) {
            QFile::remove(copy.path);
            return refused(word_error::NotWordDocument, refusal);
        }
    }
    if (readFailed || !ok) {
        QFile::remove(copy.path);
        if (readFailed)
            return refused(word_error::FileMissing, "the document cannot be read");
        if (offset > maxDocumentBytes)
            return refused(word_error::TooLarge, "the document is too large");
        return refused(automation::E_FAIL, "the private copy of the document cannot be written");
    }
    return copy;
}

} // namespace office::server
