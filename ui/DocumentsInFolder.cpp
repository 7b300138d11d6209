/*
 * Walks a folder tree, keeps the files with a document extension and returns their paths in
 * Chinese collation order; a folder without any gives an empty list.
 */
#include "ui/DocumentsInFolder.h"

#include "common/DocumentFileName.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QLocale>

#include <algorithm>

QStringList documentsInFolder(const QString& folder) {
    QStringList found;
    // Hidden folders (a version store, a trash) are not looked into.
    QDirIterator walk(folder, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (hasDocumentExtension(path))
            found << QDir::toNativeSeparators(path);
    }
    QCollator order{QLocale(QLocale::Chinese, QLocale::China)};
    order.setNumericMode(true);
    order.setCaseSensitivity(Qt::CaseInsensitive);
    // Whole paths are compared, not bare file names, so folder names weigh in the order too.
    std::sort(found.begin(), found.end(),
              [&order](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
    return found;
}
