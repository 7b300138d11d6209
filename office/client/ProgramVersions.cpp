/*
 * Pairs the version compiled into the program with the one read from the system's LibreOffice.
 */
#include "office/client/ProgramVersions.h"

#include "common/ProductInfo.h"
#include "office/client/OfficeVersion.h"

const ProgramVersions& ProgramVersions::current() {
    // Filled by the first call, even when threads race; a LibreOffice replaced later goes
    // unnoticed.
    static const ProgramVersions versions{QStringLiteral(TESSALY_VERSION),
                                          office::libreOfficeVersion()};
    return versions;
}

QString ProgramVersions::text() const {
    return productDisplayName() + QLatin1Char('\n') +
           (libreOffice.isEmpty() ? QStringLiteral("LibreOffice: not found")
                                  : QStringLiteral("LibreOffice ") + libreOffice);
}
