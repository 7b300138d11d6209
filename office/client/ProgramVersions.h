#pragma once

#include <QString>

// Which Tessaly and which LibreOffice made a set of pictures: shown by --version and written into
// every report line and completion record, so that pictures can be traced to what drew them.
struct ProgramVersions {
    QString tessaly;     // e.g. "8.2"
    QString libreOffice; // e.g. "25.2.3.2"; empty when LibreOffice's own files do not say

    // This program's, and the system's LibreOffice's, read once.
    static const ProgramVersions& current();
    // What --version prints.
    QString text() const;
};
