#pragma once

#include <QString>

// The main window's title and the About box's first line must never drift apart, and a second
// start finds the running instance by the same product name.
inline QString productDisplayName() {
    return QStringLiteral("Tessaly V8.2");
}
inline QString productInstanceName() {
    return QStringLiteral("Tessaly");
}
