#include "engine/pictures/WholeFileWriter.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"
#include "engine/output/StableStorage.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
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
            openBeneath(folder, temporaryName.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The temporary file, whose writes go on until everything is written or the system refuses, and
// keep the system's reason. QFile stops at a partial write without an error (a disk that fills up
// in the middle of a picture), and the encoder then only knows that it could not go on.
class TemporaryFile : public QFile {
public:
    int systemError = 0; // errno of the first write the system refused

protected:
    qint64 writeData(const char* data, qint64 length) override {
        qint64 written = 0;
        while (written < length) {
            const ssize_t now =
                ::write(handle(), data + written, static_cast<std::size_t>(length - written));
            if (now < 0 && errno == EINTR)
                continue;
            if (now < 0) {
                if (systemError == 0)
                    systemError = errno;
                return written > 0 ? written : -1;
            }
            written += now;
        }
        return written;
    }
};

} // namespace

Result<> writeWholeFile(const QString& fileName,
                        const std::function<Result<>(QIODevice& file)>& write) {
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
        folder.failure =
            folderIsLink
                ? FailureReason::of(FailureKind::LinkNotFollowed, folderName)
                : FailureReason::ofSystemError(FailureKind::CannotWritePicture, fileName, error);
    }
    return writeWholeFile(folder, encodeLocalPath(fileName.mid(slash + 1)), write);
}

Result<> writeWholeFile(const OpenFolder& folder, const QByteArray& name,
                        const std::function<Result<>(QIODevice& file)>& write,
                        Durability durability) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const QString fileName = folder.path + QLatin1Char('/') + decodeLocalPath(name);
    // Qt's own words, where Qt kept no number: shown as given.
    const auto notWritten = [&](const QString& why) {
        return FailureReason::of(FailureKind::CannotWritePicture, fileName, why);
    };
    // With the error's number, so that the window can say it in its own language.
    const auto failedWith = [&](int error) {
        return FailureReason::ofSystemError(FailureKind::CannotWritePicture, fileName, error);
    };
    const int at = folder.descriptor.get();
    struct stat existing {};
    if (::fstatat(at, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode))
            return Failed(FailureReason::of(FailureKind::LinkNotFollowed, fileName));
        if (!S_ISREG(existing.st_mode))
            return Failed(FailureReason::about(FailureKind::CannotWritePicture, fileName,
                                               FailureCause::NotRegularFileInTheWay));
    }

    QByteArray temporaryName;
    const int fd = createTemporary(at, name, temporaryName);
    if (fd < 0)
        return Failed(failedWith(errno));
    const auto discard = [&](const FailureReason& why) {
        ::unlinkat(at, temporaryName.constData(), 0);
        return Failed(why);
    };
    // The descriptor is closed here, not by QFile, whose close() keeps no error: on network
    // file systems a write's failure may show only there.
    TemporaryFile file;
    // Open for reading too: a TIFF's writer reads back the directories it links. Unbuffered:
    // every write reaches writeData, which keeps the system's reason.
    if (!file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                   QFileDevice::DontCloseHandle)) {
        ::close(fd);
        return discard(notWritten(file.errorString()));
    }
    const Result<> written = write(file);
    bool flushed = file.flush();
    int flushError = errno;
    if (flushed && written && durability == Durability::MachineCrash &&
        syncToStableStorage(fd) != 0) {
        flushed = false;
        flushError = errno;
    }
    const QFileDevice::FileError systemFailure = file.error();
    const QString systemText = file.errorString();
    file.close();
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    // The system's own reason comes first: an encoder that stops at a failed write only knows
    // that it could not go on.
    if (file.systemError != 0)
        return discard(failedWith(file.systemError));
    if (systemFailure != QFileDevice::NoError)
        return discard(notWritten(systemText));
    if (!written)
        return discard(written.error());
    if (!flushed)
        return discard(failedWith(flushError));
    if (!closed)
        return discard(failedWith(closeError));
    // The rename replaces whatever has the name by then, a link too, without following it.
    if (stableStorageCalls().rename(at, temporaryName.constData(), name.constData()) != 0)
        return discard(failedWith(errno));
    // The new entry, which the rename changed only in the folder's cached copy. The file is
    // there under its name by now: a failure here is told, and the file stays.
    if (durability == Durability::MachineCrash && syncToStableStorage(at) != 0)
        return Failed(failedWith(errno));
    return {};
}

Result<> removeLeftTemporaries(const OpenFolder& folder) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const Result<QList<QByteArray>> names = namesIn(folder);
    if (!names)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotMakeFolder, folder.path,
                                                   names.error().systemError));
    for (const QByteArray& entryName : *names) {
        struct stat status {};
        if (!isTemporaryName(entryName) ||
            ::fstatat(folder.descriptor.get(), entryName.constData(), &status,
                      AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        if (::unlinkat(folder.descriptor.get(), entryName.constData(), 0) != 0 && errno != ENOENT)
            return Failed(FailureReason::ofSystemError(
                FailureKind::CannotWritePicture,
                folder.path + QLatin1Char('/') + decodeLocalPath(entryName), errno));
    }
    return {};
}
