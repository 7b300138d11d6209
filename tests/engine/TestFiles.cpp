/*
 * Walks a folder tree and sorts what it finds, since the order of a directory walk is not fixed.
 */
#include "tests/engine/TestFiles.h"

#include <QDir>
#include <QDirIterator>

QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        // For a file directly in the folder lastIndexOf gives -1, so mid(0) keeps the whole name.
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        if (name != QLatin1String(".tessaly-source") &&
            !(name.startsWith(QLatin1String(".tessaly-complete.")) &&
              name.endsWith(QLatin1String(".json"))))
            files << file;
    }
    files.sort();
    return files;
}
