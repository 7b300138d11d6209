#include "PrivateCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace office::server {

namespace {

// Far above any real document; a bigger file is refused before it fills the disk twice.
constexpr qint64 maxDocumentBytes = 1024ll * 1024 * 1024;

// Word's formats start with a zip header (.docx and its kin), the compound-file header (.doc,
// also an encrypted .docx) or the RTF signature that Word also saves under .doc. Anything else
// would be opened by LibreOffice as some other kind of file, which Word would not do.
bool looksLikeWordDocument(const QByteArray& head) {
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray rtf("{\\rtf");
    return head.startsWith(zip) || head.startsWith(compound) || head.startsWith(rtf);
}

QString safeSuffix(const QString& sourcePath) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(sourcePath).suffix().toLower();
    return plain.match(suffix).hasMatch() ? QStringLiteral(".") + suffix : QString();
}

} // namespace

QString makePrivateCopy(const QString& sourcePath, const QString& privateDir, QString& error) {
    const QFileInfo info(sourcePath);
    if (!info.isFile()) {
        error = QStringLiteral("the document does not exist or is no file");
        return {};
    }
    if (info.size() > maxDocumentBytes) {
        error = QStringLiteral("the document is too large");
        return {};
    }
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the document cannot be read");
        return {};
    }
    const QByteArray bytes = source.readAll();
    if (!looksLikeWordDocument(bytes.left(8))) {
        error = QStringLiteral("the file is no Word document");
        return {};
    }
    const QString copyPath = privateDir + QStringLiteral("/document") + safeSuffix(sourcePath);
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        copy.write(bytes) != bytes.size()) {
        error = QStringLiteral("the private copy of the document cannot be written");
        return {};
    }
    return copyPath;
}

} // namespace office::server
