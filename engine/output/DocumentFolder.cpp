#include "engine/output/DocumentFolder.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"
#include "engine/output/FolderOwner.h"
#include "engine/output/OutputFolderCalls.h"
#include "engine/output/StableStorage.h"
#include "engine/pictures/WholeFileWriter.h"

#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

namespace {

QString copyName(const QString& name, int copy) {
    return copy == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(copy);
}

// A folder opened below another, and whether it was made just now.
struct OpenedFolder {
    FileDescriptor descriptor;
    bool created = false;
};

// Opens (making it where missing) the folder `name` below `at`; `reached` names it in reasons.
Result<OpenedFolder> openOrMakeFolder(int at, const QString& name, const QString& reached) {
    const QByteArray bytes = encodeLocalPath(name);
    OpenedFolder opened;
    if (::mkdirat(at, bytes.constData(), 0777) == 0)
        opened.created = true;
    else if (errno != EEXIST)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotMakeFolder, reached, errno));
    bool link = false;
    opened.descriptor.reset(openFolderWithoutFollowing(at, bytes.constData(), link));
    if (opened.descriptor.isOpen())
        return opened;
    const int error = errno;
    if (link)
        return Failed(FailureReason::of(FailureKind::LinkNotFollowed, reached));
    if (error == ENOTDIR)
        return Failed(FailureReason::about(FailureKind::CannotMakeFolder, reached,
                                           FailureCause::FileInTheWay));
    return Failed(FailureReason::ofSystemError(FailureKind::CannotMakeFolder, reached, error));
}

// Takes the folder's lock, waiting while another run holds it. Fails when stopped, or with the
// system's reason when the lock is refused otherwise; a file system that has no locks at all
// (flock not supported) is written without one.
Result<> lockFolder(int folder, const QString& path, const std::function<bool()>& stopped) {
    for (;;) {
        if (outputFolderCalls().lock(folder, LOCK_EX | LOCK_NB) == 0)
            return {};
        const int error = errno;
        if (error == EOPNOTSUPP || error == ENOSYS)
            return {};
        if (error != EWOULDBLOCK && error != EINTR)
            return Failed(FailureReason::ofSystemError(FailureKind::CannotLockFolder, path, error));
        if (stopped && stopped())
            return Failed(FailureReason::of(FailureKind::Stopped));
        ::usleep(100 * 1000);
    }
}

// Whether a folder's opening (O_DIRECTORY, no link followed) failed with `error` because no
// folder is there: nothing, or a file or a link in its place.
bool noFolderThere(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// The first of the existing copies NAME, "NAME (2)", … whose owner is `wanted`, opened; its
// number goes to `found`. Null when none is, before the first copy that is no folder (missing, a
// file or a link in its place). Fails when a copy cannot be opened or its owner cannot be told.
Result<std::shared_ptr<OpenFolder>> firstCopyOwnedAs(int at, const QString& parentPath,
                                                     const QString& name, const QString& document,
                                                     FolderOwner wanted, int& found) {
    for (int copy = 1;; ++copy) {
        auto candidate = std::make_shared<OpenFolder>();
        candidate->path = parentPath + QLatin1Char('/') + copyName(name, copy);
        candidate->descriptor.reset(outputFolderCalls().open(
            at, encodeLocalPath(copyName(name, copy)).constData(), O_RDONLY | O_DIRECTORY));
        if (!candidate->descriptor.isOpen()) {
            const int error = errno;
            if (noFolderThere(error))
                return nullptr;
            return Failed(FailureReason::ofSystemError(FailureKind::CannotMakeFolder,
                                                       candidate->path, error));
        }
        const Result<FolderOwner> owner = ownerOf(*candidate, document);
        if (!owner)
            return Failed(owner.error());
        if (*owner == wanted) {
            found = copy;
            return candidate;
        }
    }
}

// The copy number of the folder among NAME, "NAME (2)", … that already names `document`, looked
// for among those that exist; 1 when there is none. Only a first guess, checked under the lock.
Result<int> ownFolderAmongCopies(int at, const QString& parentPath, const QString& name,
                                 const QString& document) {
    int copy = 1;
    if (const auto found =
            firstCopyOwnedAs(at, parentPath, name, document, FolderOwner::ThisDocument, copy);
        !found)
        return Failed(found.error());
    return copy;
}

// Opens the output folder as the user named it (it may be a link). A missing one is told as
// such; any other refusal with the system's reason, for `folderPath`, the folder that cannot be
// made in it.
Result<FileDescriptor> openOutputFolder(const QString& outputDir, const QString& folderPath) {
    FileDescriptor folder(outputFolderCalls().open(AT_FDCWD, encodeLocalPath(outputDir).constData(),
                                                   O_RDONLY | O_DIRECTORY));
    if (folder.isOpen())
        return folder;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return Failed(FailureReason::of(FailureKind::OutputFolderMissing, outputDir));
    return Failed(FailureReason::ofSystemError(FailureKind::CannotMakeFolder, folderPath, error));
}

} // namespace

DocumentFolder claimDocumentFolder(const QString& outputDir, const QString& subfolder,
                                   const QString& document, FolderClaims& claims,
                                   const std::function<bool()>& stopped) {
    DocumentFolder folder;
    const QString parentRelative = subfolder.isEmpty() ? QString() : subfolder + QLatin1Char('/');
    const QString name = documentFolderName(document);
    folder.relative = parentRelative + name;
    folder.path = outputDir + QLatin1Char('/') + folder.relative;

    // The output folder is opened as the user named it; everything below, from its descriptor.
    Result<FileDescriptor> output = openOutputFolder(outputDir, folder.path);
    if (!output) {
        folder.failure = output.error();
        return folder;
    }
    auto current = std::make_shared<FileDescriptor>(std::move(*output));
    QString reached = outputDir;
    QString reachedRelative;
    for (const QString& level : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached += QLatin1Char('/') + level;
        reachedRelative += (reachedRelative.isEmpty() ? QString() : QStringLiteral("/")) + level;
        Result<OpenedFolder> next = openOrMakeFolder(current->get(), level, reached);
        if (!next) {
            folder.failure = next.error();
            return folder;
        }
        if (next->created) {
            const std::lock_guard entries(claims.entries);
            claims.made.insert(reachedRelative);
        }
        folder.onTheWay << DocumentFolder::OnTheWay{reachedRelative, reached, current};
        current = std::make_shared<FileDescriptor>(std::move(next->descriptor));
    }
    folder.parent = current;

    const std::lock_guard choosing(claims.choosing);
    const Result<int> guess = ownFolderAmongCopies(current->get(), reached, name, document);
    if (!guess) {
        folder.failure = guess.error();
        return folder;
    }
    int lookedAgain = 0;
    // A folder the document holds already is kept, even where one before it has become free.
    for (int copy = *guess;; ++copy) {
        const QString candidate = copyName(name, copy);
        const QString relative = parentRelative + candidate;
        if (claims.held.contains(relative))
            continue;
        folder.relative = relative;
        folder.path = outputDir + QLatin1Char('/') + relative;
        folder.name = encodeLocalPath(candidate);
        auto open = std::make_shared<OpenFolder>();
        open->path = folder.path;
        Result<OpenedFolder> opened = openOrMakeFolder(current->get(), candidate, folder.path);
        if (!opened) {
            folder.created = false;
            folder.failure = opened.error();
            return folder;
        }
        open->descriptor = std::move(opened->descriptor);
        folder.created = opened->created;
        // A folder made just now and not taken is not left behind (rmdir: only when empty). The
        // reason told is why it was not taken: an empty folder that stays all the same is the
        // lesser matter, and a later run takes it as its own.
        const auto giveUp = [&](FailureReason why) {
            if (folder.created)
                outputFolderCalls().remove(current->get(), folder.name.constData(), AT_REMOVEDIR);
            folder.created = false;
            folder.failure = std::move(why);
            return std::move(folder);
        };
        FileDescriptor lock(
            ::openat(open->descriptor.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!lock.isOpen())
            return giveUp(
                FailureReason::ofSystemError(FailureKind::CannotMakeFolder, folder.path, errno));
        if (const Result<> locked = lockFolder(lock.get(), folder.path, stopped); !locked)
            return giveUp(locked.error());
        if (!stillNames(current->get(), folder.name.constData(), open->descriptor.get())) {
            if (++lookedAgain > 10)
                return giveUp(FailureReason::of(FailureKind::CannotMakeFolder, folder.path,
                                                QStringLiteral("it keeps being replaced")));
            --copy; // the same name again, as it is now
            continue;
        }
        const Result<FolderOwner> owner = ownerOf(*open, document);
        if (!owner)
            return giveUp(owner.error());
        if (*owner == FolderOwner::AnotherDocument)
            continue; // closing `lock` lets the lock go
        if (*owner == FolderOwner::Free) {
            if (const Result<> claimed = claimFolder(*open, document); !claimed)
                return giveUp(claimed.error());
            folder.claimedNow = true;
        }
        claims.held.insert(relative);
        folder.open = std::move(open);
        folder.lock = std::move(lock);
        return folder;
    }
}

Result<std::shared_ptr<OpenFolder>>
findDocumentFolder(const QString& outputDir, const QString& subfolder, const QString& document) {
    const QString name = documentFolderName(document);
    const QString parentPath =
        subfolder.isEmpty() ? outputDir : outputDir + QLatin1Char('/') + subfolder;
    Result<FileDescriptor> output =
        openOutputFolder(outputDir, parentPath + QLatin1Char('/') + name);
    if (!output && output.error().kind == FailureKind::OutputFolderMissing)
        return nullptr;
    if (!output)
        return Failed(output.error());
    FileDescriptor parent = std::move(*output);
    if (!subfolder.isEmpty()) {
        parent.reset(outputFolderCalls().open(parent.get(), encodeLocalPath(subfolder).constData(),
                                              O_RDONLY | O_DIRECTORY));
        if (!parent.isOpen()) {
            const int error = errno;
            if (noFolderThere(error))
                return nullptr;
            return Failed(
                FailureReason::ofSystemError(FailureKind::CannotReadFolder, parentPath, error));
        }
    }
    int copy = 1;
    Result<std::shared_ptr<OpenFolder>> folder =
        firstCopyOwnedAs(parent.get(), parentPath, name, document, FolderOwner::ThisDocument, copy);
    if (folder && !*folder)
        folder =
            firstCopyOwnedAs(parent.get(), parentPath, name, document, FolderOwner::Free, copy);
    return folder;
}

Result<> syncFoldersMadeOnTheWay(const DocumentFolder& folder, FolderClaims& claims) {
    {
        const std::lock_guard entries(claims.entries);
        for (const DocumentFolder::OnTheWay& level : folder.onTheWay) {
            if (!claims.made.contains(level.relative) || claims.synced.contains(level.relative))
                continue;
            if (syncToStableStorage(level.parent->get()) != 0)
                return Failed(
                    FailureReason::ofSystemError(FailureKind::CannotMakeFolder, level.path, errno));
            claims.synced.insert(level.relative);
        }
    }
    if (folder.created && folder.parent && syncToStableStorage(folder.parent->get()) != 0)
        return Failed(
            FailureReason::ofSystemError(FailureKind::CannotMakeFolder, folder.path, errno));
    return {};
}

FailureReason finishDocumentFolder(const DocumentFolder& folder, const DocumentOutcome& outcome,
                                   const QString& extension, const QString& layoutStem) {
    if (!folder.open)
        return {};
    const OpenFolder& open = *folder.open;
    if (!outcome.converted) {
        if (!folder.claimedNow)
            return {};
        // Only what this batch put there goes: the claim and the folder, when nothing else is.
        const Result<QList<QByteArray>> names = namesIn(open);
        if (!names)
            return names.error();
        if (*names != QList<QByteArray>{kFolderClaimName})
            return {};
        if (outputFolderCalls().remove(open.descriptor.get(), kFolderClaimName, 0) != 0 &&
            errno != ENOENT)
            return FailureReason::ofSystemError(
                FailureKind::CannotWriteFile,
                folder.path + QLatin1Char('/') + QLatin1String(kFolderClaimName), errno);
        // Removes only an empty folder, and never follows a link swapped in for it; one that
        // somebody has put something into meanwhile stays.
        if (folder.created &&
            outputFolderCalls().remove(folder.parent->get(), folder.name.constData(),
                                       AT_REMOVEDIR) != 0 &&
            errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST)
            return FailureReason::ofSystemError(FailureKind::CannotWriteFile, folder.path, errno);
        return {};
    }
    static const QRegularExpression pageName(QStringLiteral("^([1-9][0-9]{0,9})\\.(.+)$"));
    const QRegularExpression laidOutName(QStringLiteral("^%1-([1-9][0-9]{0,9})\\.(.+)$")
                                             .arg(QRegularExpression::escape(layoutStem)));
    const QRegularExpression& ownName = layoutStem.isEmpty() ? pageName : laidOutName;
    const qint64 kept = layoutStem.isEmpty() ? outcome.pages : outcome.pictures;
    const Result<QList<QByteArray>> names = namesIn(open);
    if (!names)
        return names.error();
    for (const QByteArray& entry : *names) {
        const QRegularExpressionMatch match = ownName.match(QString::fromUtf8(entry));
        if (!match.hasMatch() || match.captured(2) != extension ||
            match.captured(1).toLongLong() <= kept)
            continue;
        struct stat status {};
        if (::fstatat(open.descriptor.get(), entry.constData(), &status, AT_SYMLINK_NOFOLLOW) !=
                0 ||
            !S_ISREG(status.st_mode))
            continue;
        if (outputFolderCalls().remove(open.descriptor.get(), entry.constData(), 0) != 0 &&
            errno != ENOENT)
            return FailureReason::ofSystemError(
                FailureKind::CannotWritePicture,
                folder.path + QLatin1Char('/') + decodeLocalPath(entry), errno);
    }
    return {};
}
