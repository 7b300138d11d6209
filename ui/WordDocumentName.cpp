#include "ui/WordDocumentName.h"

#include "common/DocumentFileName.h"

#include <QStringList>

bool isWordDocumentName(const QString& path) {
    return path.endsWith(QLatin1String("doc"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("docx"), Qt::CaseInsensitive) || hasDocumentExtension(path);
}

QString documentFileFilter() {
    QStringList shown;
    QStringList patterns{QStringLiteral("*doc"), QStringLiteral("*docx")};
    for (const QString& extension : documentExtensions()) {
        shown << QStringLiteral("*.") + extension;
        if (extension != QLatin1String("doc") && extension != QLatin1String("docx"))
            patterns << QStringLiteral("*.") + extension;
    }
    return QStringLiteral("文件(%1) (%2)")
        .arg(shown.join(QLatin1Char(';')), patterns.join(QLatin1Char(' ')));
}
