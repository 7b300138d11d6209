#include "DocumentFolder.h"

#include "LocalPath.h"
#include "SystemCalls.h"

#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isUsableName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString documentBaseName(const QString& documentPath) {
    const QString fileName = fileNameOf(documentPath);
    const qsizetype extension = fileName.indexOf(QLatin1String(".doc"), 0, Qt::CaseInsensitive);
    if (extension < 0)
        return {};
    const QString baseName = fileName.left(extension);
    return isUsableName(baseName) ? baseName : QString();
}

QString documentFolderName(const QString& documentPath) {
    if (const QString baseName = documentBaseName(documentPath); !baseName.isEmpty())
        return baseName;
    const QString fileName = fileNameOf(documentPath);
    const qsizetype lastDot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString withoutExtension = lastDot < 0 ? fileName : fileName.left(lastDot);
    return isUsableName(withoutExtension) ? withoutExtension : QStringLiteral("document");
}

QStringList planDocumentFolders(const QStringList& documents, const QStringList& subfolders) {
    QStringList folders;
    QSet<QString> taken;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QString below = subfolders.value(i);
        const QString parent = below.isEmpty() ? QString() : below + QLatin1Char('/');
        const QString name = documentFolderName(documents[i]);
        QString folder = parent + name;
        for (int copy = 2; taken.contains(folder); ++copy)
            folder = parent + QStringLiteral("%1 (%2)").arg(name).arg(copy);
        taken.insert(folder);
        folders << folder;
    }
    return folders;
}

DocumentFolder prepareDocumentFolder(const QString& outputDir, const QString& relative) {
    DocumentFolder folder;
    folder.path = outputDir + QLatin1Char('/') + relative;
    FileDescriptor current(
        ::open(encodeLocalPath(outputDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0) {
        folder.failure = FailureReason::of(FailureKind::OutputFolderMissing, outputDir);
        return folder;
    }
    const QStringList levels = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString reached = outputDir;
    for (qsizetype level = 0; level < levels.size(); ++level) {
        reached += QLatin1Char('/') + levels[level];
        const QByteArray name = encodeLocalPath(levels[level]);
        const bool last = level == levels.size() - 1;
        if (::mkdirat(current.get(), name.constData(), 0777) == 0) {
            folder.created = last;
        } else if (errno != EEXIST) {
            folder.failure =
                FailureReason::ofSystemError(FailureKind::CannotMakeFolder, reached, errno);
            return folder;
        }
        bool link = false;
        const int next = openFolderWithoutFollowing(current.get(), name.constData(), link);
        if (next < 0) {
            const int error = errno;
            folder.failure =
                link ? FailureReason::of(FailureKind::LinkNotFollowed, reached)
                : error == ENOTDIR
                    ? FailureReason::of(FailureKind::CannotMakeFolder, reached,
                                        QStringLiteral("a file of that name is in the way"))
                    : FailureReason::ofSystemError(FailureKind::CannotMakeFolder, reached, error);
            folder.created = false;
            return folder;
        }
        current.reset(next);
    }
    return folder;
}

void finishDocumentFolder(const DocumentFolder& folder, const DocumentOutcome& outcome,
                          const QString& extension) {
    if (folder.failure.isFailure())
        return;
    const QByteArray path = encodeLocalPath(folder.path);
    if (!outcome.converted) {
        // rmdir removes only an empty folder, which is exactly the condition.
        if (folder.created)
            ::rmdir(path.constData());
        return;
    }
    bool link = false;
    const FileDescriptor directory(openFolderWithoutFollowing(AT_FDCWD, path.constData(), link));
    if (!directory.isOpen())
        return;
    // Close-on-exec like every descriptor here: other threads start office servers meanwhile.
    const int listed = ::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    static const QRegularExpression pageName(QStringLiteral("^([1-9][0-9]{0,9})\\.(.+)$"));
    QList<QByteArray> stale;
    while (const dirent* entry = ::readdir(listing)) {
        const QRegularExpressionMatch match = pageName.match(QString::fromUtf8(entry->d_name));
        if (!match.hasMatch() || match.captured(2) != extension ||
            match.captured(1).toLongLong() <= outcome.pages)
            continue;
        struct stat status {};
        if (::fstatat(directory.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            stale << QByteArray(entry->d_name);
    }
    ::closedir(listing);
    for (const QByteArray& name : stale)
        ::unlinkat(directory.get(), name.constData(), 0);
}
