#include "office/client/OfficeVersion.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace office {

namespace {

const QString systemOfficePath = QStringLiteral("/usr/lib/libreoffice/program");

// LibreOffice's main configuration names its own version in Setup/Product; the About box shows
// ooSetupVersionAboutBox. The file is megabytes of XML with the value near its end, and every
// run reads it: only the property's own elements are parsed, found by their name first.
QString versionFromConfiguration(const QByteArray& configuration) {
    static const QByteArray property = "<prop oor:name=\"ooSetupVersionAboutBox\"";
    static const QByteArray propertyEnd = "</prop>";
    for (qsizetype at = configuration.indexOf(property); at >= 0;
         at = configuration.indexOf(property, at + property.size())) {
        const qsizetype end = configuration.indexOf(propertyEnd, at);
        if (end < 0)
            break;
        // The schema declares the property, empty; the data layer gives it its value.
        QXmlStreamReader xml(configuration.mid(at, end + propertyEnd.size() - at));
        xml.setNamespaceProcessing(false);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("value")) {
                const QString version = xml.readElementText().trimmed();
                if (!version.isEmpty())
                    return version;
            }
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
    return versionFromConfiguration(configuration.readAll());
}

} // namespace office
