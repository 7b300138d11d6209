/*
 * Compares only the path's ending, so an empty path fails.
 */
#include "WordDocumentName.h"

bool isWordDocumentName(const QString& path) {
    return path.endsWith(QLatin1String("doc"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("docx"), Qt::CaseInsensitive);
}
