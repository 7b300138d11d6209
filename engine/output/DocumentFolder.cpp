#include "engine/output/DocumentFolder.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"
#include "engine/output/FolderOwner.h"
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

// Opens (making it where missing) the folder `name` below `at`; `reached` names it in reasons.
FileDescriptor openOrMakeFolder(int at, const QString& name, const QString& reached, bool& created,
                                FailureReason& failure) {
    const QByteArray bytes = encodeLocalPath(name);
    created = false;
    if (::mkdirat(at, bytes.constData(), 0777) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        failure = FailureReason::ofSystemError(FailureKind::CannotMakeFolder, reached, errno);
        return FileDescriptor();
    }
    bool link = false;
    FileDescriptor folder(openFolderWithoutFollowing(at, bytes.constData(), link));
    if (!folder.isOpen()) {
        const int error = errno;
        failure = link ? FailureReason::of(FailureKind::LinkNotFollowed, reached)
                  : error == ENOTDIR
                      ? FailureReason::of(FailureKind::CannotMakeFolder, reached,
                                          QStringLiteral("a file of that name is in the way"))
                      : FailureReason::ofSystemError(FailureKind::CannotMakeFolder, reached, error);
        created = false;
    }
    return folder;
}

// Takes the folder's lock, waiting while another run holds it. False only when stopped: a file
// system that has no locks for folders (NFS refuses them) is written without one.
bool lockFolder(int folder, const std::function<bool()>& stopped) {
    for (;;) {
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        if (stopped && stopped())
            return false;
        ::usleep(100 * 1000);
    }
}

// The names in `folder`, "." and ".." left out.
QList<QByteArray> entriesOf(const OpenFolder& folder) {
    // Unknown: never taken for empty.
    return namesIn(folder).value_or(QList<QByteArray>{QByteArray(".")});
}

// The first of the existing copies NAME, "NAME (2)", … whose owner is `wanted`, opened; its
// number goes to `found`. Empty when none is, before the first copy missing.
std::shared_ptr<OpenFolder> firstCopyOwnedAs(int at, const QString& name, const QString& document,
                                             FolderOwner wanted, int& found) {
    for (int copy = 1;; ++copy) {
        auto candidate = std::make_shared<OpenFolder>();
        candidate->descriptor.reset(openBeneath(
            at, encodeLocalPath(copyName(name, copy)).constData(), O_RDONLY | O_DIRECTORY));
        if (!candidate->descriptor.isOpen())
            return nullptr;
        const Result<FolderOwner> owner = ownerOf(*candidate, document);
        if (owner && *owner == wanted) {
            found = copy;
            return candidate;
        }
    }
}

// The copy number of the folder among NAME, "NAME (2)", … that already names `document`, looked
// for among those that exist; 1 when there is none. Only a first guess, checked under the lock.
int ownFolderAmongCopies(int at, const QString& name, const QString& document) {
    int copy = 1;
    firstCopyOwnedAs(at, name, document, FolderOwner::ThisDocument, copy);
    return copy;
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
    auto current = std::make_shared<FileDescriptor>(
        ::open(encodeLocalPath(outputDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current->isOpen()) {
        folder.failure = FailureReason::of(FailureKind::OutputFolderMissing, outputDir);
        return folder;
    }
    QString reached = outputDir;
    for (const QString& level : subfolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached += QLatin1Char('/') + level;
        bool created = false;
        FileDescriptor next =
            openOrMakeFolder(current->get(), level, reached, created, folder.failure);
        if (!next.isOpen())
            return folder;
        current = std::make_shared<FileDescriptor>(next.release());
    }
    folder.parent = current;

    const std::lock_guard choosing(claims.choosing);
    int lookedAgain = 0;
    // A folder the document holds already is kept, even where one before it has become free.
    for (int copy = ownFolderAmongCopies(current->get(), name, document);; ++copy) {
        const QString candidate = copyName(name, copy);
        const QString relative = parentRelative + candidate;
        if (claims.held.contains(relative))
            continue;
        folder.relative = relative;
        folder.path = outputDir + QLatin1Char('/') + relative;
        folder.name = encodeLocalPath(candidate);
        auto open = std::make_shared<OpenFolder>();
        open->path = folder.path;
        open->descriptor.reset(
            openOrMakeFolder(current->get(), candidate, folder.path, folder.created, folder.failure)
                .release());
        if (!open->descriptor.isOpen())
            return folder;
        // A folder made just now and not taken is not left behind (rmdir: only when empty).
        const auto giveUp = [&](FailureReason why) {
            if (folder.created)
                ::unlinkat(current->get(), folder.name.constData(), AT_REMOVEDIR);
            folder.created = false;
            folder.failure = std::move(why);
            return std::move(folder);
        };
        FileDescriptor lock(
            ::openat(open->descriptor.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!lock.isOpen())
            return giveUp(
                FailureReason::ofSystemError(FailureKind::CannotMakeFolder, folder.path, errno));
        if (!lockFolder(lock.get(), stopped))
            return giveUp(FailureReason::of(FailureKind::Stopped));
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

std::shared_ptr<OpenFolder> findDocumentFolder(const QString& outputDir, const QString& subfolder,
                                               const QString& document) {
    FileDescriptor parent(
        ::open(encodeLocalPath(outputDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen())
        return nullptr;
    if (!subfolder.isEmpty()) {
        parent.reset(openBeneath(parent.get(), encodeLocalPath(subfolder).constData(),
                                 O_RDONLY | O_DIRECTORY));
        if (!parent.isOpen())
            return nullptr;
    }
    const QString name = documentFolderName(document);
    int copy = 1;
    std::shared_ptr<OpenFolder> folder =
        firstCopyOwnedAs(parent.get(), name, document, FolderOwner::ThisDocument, copy);
    if (!folder)
        folder = firstCopyOwnedAs(parent.get(), name, document, FolderOwner::Free, copy);
    if (folder) {
        const QString parentRelative =
            subfolder.isEmpty() ? QString() : subfolder + QLatin1Char('/');
        folder->path = outputDir + QLatin1Char('/') + parentRelative + copyName(name, copy);
    }
    return folder;
}

FailureReason finishDocumentFolder(const DocumentFolder& folder, const DocumentOutcome& outcome,
                                   const QString& extension, const QString& layoutStem) {
    if (!folder.open)
        return {};
    const OpenFolder& open = *folder.open;
    if (!outcome.converted) {
        // Only what this batch put there goes: the claim and the folder, when nothing else is.
        if (folder.claimedNow && entriesOf(open) == QList<QByteArray>{kFolderClaimName}) {
            ::unlinkat(open.descriptor.get(), kFolderClaimName, 0);
            // Removes only an empty folder, and never follows a link swapped in for it.
            if (folder.created)
                ::unlinkat(folder.parent->get(), folder.name.constData(), AT_REMOVEDIR);
        }
        return {};
    }
    static const QRegularExpression pageName(QStringLiteral("^([1-9][0-9]{0,9})\\.(.+)$"));
    const QRegularExpression laidOutName(QStringLiteral("^%1-([1-9][0-9]{0,9})\\.(.+)$")
                                             .arg(QRegularExpression::escape(layoutStem)));
    const QRegularExpression& ownName = layoutStem.isEmpty() ? pageName : laidOutName;
    const qint64 kept = layoutStem.isEmpty() ? outcome.pages : outcome.pictures;
    for (const QByteArray& entry : entriesOf(open)) {
        const QRegularExpressionMatch match = ownName.match(QString::fromUtf8(entry));
        if (!match.hasMatch() || match.captured(2) != extension ||
            match.captured(1).toLongLong() <= kept)
            continue;
        struct stat status {};
        if (::fstatat(open.descriptor.get(), entry.constData(), &status, AT_SYMLINK_NOFOLLOW) !=
                0 ||
            !S_ISREG(status.st_mode))
            continue;
        if (::unlinkat(open.descriptor.get(), entry.constData(), 0) != 0 && errno != ENOENT)
            return FailureReason::ofSystemError(
                FailureKind::CannotWritePicture,
                folder.path + QLatin1Char('/') + decodeLocalPath(entry), errno);
    }
    return {};
}
