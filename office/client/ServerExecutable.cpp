#include "office/client/ServerExecutable.h"

#include <QCoreApplication>
#include <QDir>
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

QStringList serverExecutableCandidates(const QString& programFolder) {
    // The build tree keeps every program in one folder; an installation puts the server where
    // the build was told to, relative to the programs, so that a tree moved elsewhere, installed
    // with another prefix or under DESTDIR still finds it. The usual libexec folders follow for
    // packagers who move it there.
    QStringList folders{programFolder,
                        programFolder + QStringLiteral("/" TESSALY_OFFICE_RELATIVE_FOLDER),
                        programFolder + QStringLiteral("/../libexec/tessaly"),
                        programFolder + QStringLiteral("/../libexec")};
    QStringList candidates;
    for (const QString& folder : folders) {
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + executableName);
        if (!candidates.contains(candidate))
            candidates << candidate;
    }
    return candidates;
}

QString locateServerExecutable(const QString& configured) {
    if (!configured.isEmpty())
        return isExecutableFile(configured) ? configured : QString();
    const QString fromEnvironment = qEnvironmentVariable("TESSALY_OFFICE");
    if (!fromEnvironment.isEmpty())
        return isExecutableFile(fromEnvironment) ? fromEnvironment : QString();
    for (const QString& candidate : serverExecutableCandidates(programFolder()))
        if (isExecutableFile(candidate))
            return candidate;
    return {};
}

} // namespace office
