#pragma once

#include <QString>
#include <QStringList>

namespace office {

// Where tessaly-office is: `configured` when given, else $TESSALY_OFFICE, else the first of
// serverExecutableCandidates for the running program's folder. Empty when none is executable.
QString locateServerExecutable(const QString& configured);

// Where a program in `programFolder` looks for the server, in order: beside itself (the build
// tree), then relative to itself where the installation puts it, then ../libexec/tessaly and
// ../libexec. Never an absolute path fixed at build time: installed trees may be moved.
QStringList serverExecutableCandidates(const QString& programFolder);

} // namespace office
