#include "OfficeVersion.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace office {

namespace {

const QString systemOfficePath = QStringLiteral("/usr/lib/libreoffice/program");

// LibreOffice's main configuration names its own version in Setup/Product; the About box shows
// ooSetupVersionAboutBox.
QString versionFromConfiguration(QIODevice& configuration) {
    QXmlStreamReader xml(&configuration);
    bool inVersion = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("prop")) {
                inVersion = xml.attributes().value(QLatin1String("oor:name")) ==
                            QLatin1String("ooSetupVersionAboutBox");
            } else if (inVersion && xml.name() == QLatin1String("value")) {
                // The schema declares the property, empty; the data layer gives it its value.
                const QString version = xml.readElementText().trimmed();
                if (!version.isEmpty())
                    return version;
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("prop")) {
            inVersion = false;
        }
    }
    return {};
}

} // namespace

QString libreOfficeVersion(const QString& officePath) {
    const QDir program(officePath.isEmpty() ? systemOfficePath : officePath);
    QFile configuration(program.filePath(QStringLiteral("../share/registry/main.xcd")));
    if (!configuration.open(QIODevice::ReadOnly))
        return {};
    return versionFromConfiguration(configuration);
}

} // namespace office
