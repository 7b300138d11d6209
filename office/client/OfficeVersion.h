#pragma once

#include <QString>

namespace office {

// The version of the LibreOffice in `officePath` (its program folder; empty: the system's) as its
// About box shows it, e.g. "25.2.3.2", read from its configuration without starting it. Empty
// when it cannot be read.
QString libreOfficeVersion(const QString& officePath = {});

} // namespace office
