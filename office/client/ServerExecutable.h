#pragma once

#include <QString>

namespace office {

// Where tessaly-office is: `configured` when given, else $TESSALY_OFFICE, else beside the
// running program, else in the installed libexec folder. Empty when none is executable.
QString locateServerExecutable(const QString& configured);

} // namespace office
