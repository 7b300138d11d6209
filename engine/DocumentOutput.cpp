#include "DocumentOutput.h"

#include "WordSession.h"

#include <QDir>
#include <QFileInfo>

QString documentBaseName(const QString& documentPath) {
    const QString fileName = documentPath.mid(documentPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype extension = fileName.indexOf(QLatin1String(".doc"), 0, Qt::CaseInsensitive);
    if (extension < 0)
        return {};
    const QString baseName = fileName.left(extension);
    if (baseName == QLatin1String(".") || baseName == QLatin1String(".."))
        return {};
    return baseName;
}

bool convertBatchDocument(CWordSession& session, const QString& documentPath,
                          const QString& outputDir, const QString& imageFormat,
                          std::int32_t imageSize) {
    try {
        const QString folder = outputDir + QLatin1Char('/') + documentBaseName(documentPath);
        if (!QFileInfo::exists(folder))
            QDir().mkdir(folder);
        return session.ConvertDocument(documentPath, folder + QLatin1Char('/'),
                                       QLatin1Char('.') + imageFormat, imageSize);
    } catch (...) {
        return false;
    }
}
