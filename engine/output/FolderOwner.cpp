#include "engine/output/FolderOwner.h"

#include "common/LocalPath.h"
#include "engine/output/CompletionRecord.h"
#include "engine/pictures/WholeFileWriter.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

FolderOwner ownerBy(const QByteArray& named, const QString& document) {
    return named == encodeLocalPath(document) ? FolderOwner::ThisDocument
                                              : FolderOwner::AnotherDocument;
}

} // namespace

Result<FolderOwner> ownerOf(const OpenFolder& folder, const QString& document) {
    // Something else under the claim's name (a named pipe, a folder) is no claim of this
    // document's: the folder is left to whoever put it there, and the document takes another.
    struct stat status {};
    if (!folder.failure.isFailure() &&
        ::fstatat(folder.descriptor.get(), kFolderClaimName, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return FolderOwner::AnotherDocument;
    // A claim the system does not let be read (EIO, EACCES) is no one's for certain: that fails,
    // with the system's reason, rather than give the folder to anyone.
    const Result<std::optional<QByteArray>> claim = readFileIn(folder, kFolderClaimName);
    if (!claim)
        return Failed(claim.error());
    if (*claim) {
        const QJsonObject json = QJsonDocument::fromJson(**claim).object();
        // A claim that cannot be read is not this document's: the folder stays as it is.
        return ownerBy(QByteArray::fromBase64(json.value("sourceBytes64").toString().toLatin1()),
                       document);
    }
    // Without a claim the records speak; where they name this document the folder is free for
    // it, so that it gets a claim before its records are removed for the new conversion. A
    // record the system does not let be read might name another document: that fails.
    const Result<QList<QByteArray>> sources = recordedSources(folder);
    if (!sources)
        return Failed(sources.error());
    for (const QByteArray& source : *sources)
        if (ownerBy(source, document) == FolderOwner::AnotherDocument)
            return FolderOwner::AnotherDocument;
    return FolderOwner::Free;
}

Result<> claimFolder(const OpenFolder& folder, const QString& document) {
    QJsonObject json;
    json.insert("source", printablePath(document));
    // The exact bytes of the name, which a name that is not UTF-8 would lose in JSON text.
    json.insert("sourceBytes64", QString::fromLatin1(encodeLocalPath(document).toBase64()));
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
    return writeWholeFile(folder, kFolderClaimName, [&](QIODevice& file) -> Result<> {
        if (file.write(bytes) == bytes.size())
            return {};
        return Failed(FailureReason::of(FailureKind::CannotWriteFile,
                                        folder.path + QLatin1Char('/') + kFolderClaimName,
                                        QStringLiteral("the claim was cut short")));
    });
}
