/*
 * Tests file names against one fixed list of extensions, which callers can also read.
 */
#include "common/DocumentFileName.h"

#include <algorithm>

const QStringList& documentExtensions() {
    static const QStringList extensions{
        QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("dot"),
        QStringLiteral("dotx"), QStringLiteral("docm"), QStringLiteral("dotm"),
        QStringLiteral("rtf"),  QStringLiteral("odt"),  QStringLiteral("fodt"),
        QStringLiteral("ott"),  QStringLiteral("wps"),  QStringLiteral("wpt")};
    return extensions;
}

bool hasDocumentExtension(const QString& name) {
    const QStringList& extensions = documentExtensions();
    return std::any_of(extensions.begin(), extensions.end(), [&name](const QString& extension) {
        // The dot is part of the match: "a.DOCX" passes through ".docx", while "mydoc" fails
        // because it does not end in ".doc".
        return name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive);
    });
}
