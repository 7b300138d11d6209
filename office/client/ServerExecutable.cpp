#include "ServerExecutable.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace office {

namespace {

const QString executableName = QStringLiteral("tessaly-office");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString programFolder() {
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

} // namespace

QString locateServerExecutable(const QString& configured) {
    if (!configured.isEmpty())
        return isExecutableFile(configured) ? configured : QString();
    const QString fromEnvironment = qEnvironmentVariable("TESSALY_OFFICE");
    if (!fromEnvironment.isEmpty())
        return isExecutableFile(fromEnvironment) ? fromEnvironment : QString();
    const QString beside = programFolder() + '/' + executableName;
    if (isExecutableFile(beside))
        return beside;
    const QString installed = QStringLiteral(TESSALY_OFFICE_INSTALLED_PATH);
    return isExecutableFile(installed) ? installed : QString();
}

} // namespace office
