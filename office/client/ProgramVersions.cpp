/*
 * Pairs this program's version with that of the system's LibreOffice and formats both as two lines
 * of text.
 */
#include "ProgramVersions.h"

#include "OfficeVersion.h"
#include "ProductInfo.h"

const ProgramVersions& ProgramVersions::current() {
    // Initialised on first use, once even when several threads ask together.
    static const ProgramVersions versions{QStringLiteral(TESSALY_VERSION),
                                          office::libreOfficeVersion()};
    return versions;
}

QString ProgramVersions::text() const {
    return productDisplayName() + QLatin1Char('\n') +
           (libreOffice.isEmpty() ? QStringLiteral("LibreOffice: not found")
                                  : QStringLiteral("LibreOffice ") + libreOffice);
}
