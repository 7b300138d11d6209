/*
 * Resolves the descriptor through its link in /proc/self/fd, so this needs Linux's proc file
 * system.
 */
#include "tests/engine/DescriptorPath.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>

QString pathBelowDescriptor(int at, const char* name, const QString& root) {
    const QString folder =
        at == AT_FDCWD ? QString()
                       : QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(at)).symLinkTarget();
    const QString below = name == nullptr ? QString() : QFile::decodeName(name);
    const QString path = folder.isEmpty()  ? below
                         : below.isEmpty() ? folder
                                           : folder + QLatin1Char('/') + below;
    // With a descriptor on /tmp/a, the name "b.png" and the root /tmp this gives "a/b.png"; the
    // root itself gives ".".
    return QDir(root).relativeFilePath(QDir::cleanPath(path));
}
