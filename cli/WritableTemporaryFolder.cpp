/*
 * Tests the temporary folder by making a folder in it and removing it again, so the answer comes
 * from the system itself.
 */
#include "cli/WritableTemporaryFolder.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

QString temporaryFolderProblem() {
    const QString folder = QDir::tempPath();
    // mkdtemp writes the name it chose over the X's in this buffer, which rmdir then reads.
    QByteArray name = encodeLocalPath(folder + QStringLiteral("/tessaly-check-XXXXXX"));
    if (::mkdtemp(name.data()) != nullptr) {
        ::rmdir(name.constData());
        return {};
    }
    // Kept before the calls below can change errno.
    const int error = errno;
    return QStringLiteral("the temporary folder %1 cannot be written (%2): the office servers keep "
                          "their work there; mount a writable /tmp (in Kubernetes an emptyDir "
                          "volume) or set TMPDIR to a writable folder.")
        .arg(printablePath(folder), systemErrorText(error));
}
