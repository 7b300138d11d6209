/*
 * Mounts an empty, read-only tmpfs over the autocorr folder beside LibreOffice's program folder,
 * so the caller needs the right to mount; a missing folder counts as success.
 */
#include "office/server/AutoCorrectLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>

namespace office::server {

bool hideAutoCorrectLists(const QString& officePath) {
    const QFileInfo lists(QDir(officePath).filePath(QStringLiteral("../share/autocorr")));
    if (!lists.isDir())
        return true;
    const QByteArray target = QFile::encodeName(lists.canonicalFilePath());
    return mount("tmpfs", target.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                 "size=4k,mode=0555") == 0;
}

} // namespace office::server
