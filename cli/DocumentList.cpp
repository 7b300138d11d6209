#include "DocumentList.h"

#include "LocalPath.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isWordDocumentName(const QString& name) {
    return name.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive);
}

bool isFolder(const QString& path) {
    struct stat status {};
    return ::stat(encodeLocalPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Every Word document below `folder`, with the folder it lies in relative to `top`.
void search(const QString& top, const QString& relative, QMap<QString, QString>& found) {
    const QString folder = relative.isEmpty() ? top : top + QLatin1Char('/') + relative;
    DIR* listing = ::opendir(encodeLocalPath(folder).constData());
    if (listing == nullptr)
        return;
    QList<QString> subfolders;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QString decoded = decodeLocalPath(name);
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString child = relative.isEmpty() ? decoded : relative + QLatin1Char('/') + decoded;
        if (S_ISDIR(status.st_mode)) {
            subfolders << child;
            continue;
        }
        // A link to a document is a document; a link to a folder is not searched.
        struct stat target {};
        const bool file = S_ISREG(status.st_mode) ||
                          (S_ISLNK(status.st_mode) &&
                           ::fstatat(::dirfd(listing), entry->d_name, &target, 0) == 0 &&
                           S_ISREG(target.st_mode));
        if (file && isWordDocumentName(decoded))
            found.insert(top + QLatin1Char('/') + child, relative);
    }
    ::closedir(listing);
    for (const QString& subfolder : subfolders)
        search(top, subfolder, found);
}

bool readList(const QString& source, QByteArray& bytes) {
    if (source == QLatin1String("-")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return false;
        bytes = input.readAll();
        return true;
    }
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        const int fd = ::open(encodeLocalPath(source).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return false;
    }
    bytes = input.readAll();
    return true;
}

} // namespace

DocumentList gatherDocuments(const DocumentSources& sources) {
    DocumentList list;
    const QDir base(sources.workingDir);
    QStringList given = sources.arguments;
    if (!sources.filesFrom.isEmpty()) {
        QByteArray bytes;
        if (!readList(sources.filesFrom, bytes)) {
            list.error = QStringLiteral("Cannot read the list of documents '%1'.")
                             .arg(printablePath(sources.filesFrom));
            return list;
        }
        for (QByteArray line : bytes.split(sources.nullSeparated ? '\0' : '\n')) {
            // Lists written on Windows end their lines with CR LF; no document name ends with
            // a CR that a list could mean.
            if (!sources.nullSeparated && line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                given << decodeLocalPath(line);
        }
    }

    QMap<QString, QString> documents; // path -> subfolder; sorted and each once
    for (const QString& item : given) {
        const QString path = QDir::cleanPath(base.absoluteFilePath(item));
        if (!isFolder(path)) {
            documents.insert(path, QString());
            continue;
        }
        if (!sources.recursive) {
            list.error = QStringLiteral("'%1' is a folder: add --recursive to convert the "
                                        "documents in it.")
                             .arg(printablePath(item));
            return list;
        }
        search(path, QString(), documents);
    }
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        list.paths << it.key();
        list.subfolders << it.value();
    }
    return list;
}
