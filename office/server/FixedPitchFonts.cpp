#include "FixedPitchFonts.h"

#include "PackageParts.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace office::server {

namespace {

// Word's character sets of the Chinese, Japanese and Korean fonts: Shift JIS, Hangul, Johab,
// GB 2312 and Big5.
bool isEastAsianCharacterSet(QStringView characterSet) {
    static const QStringList eastAsian = {QStringLiteral("80"), QStringLiteral("81"),
                                          QStringLiteral("82"), QStringLiteral("86"),
                                          QStringLiteral("88")};
    return eastAsian.contains(characterSet.toString().toUpper());
}

// A name of Latin letters only (an East Asian font's vertical form starts with @).
bool isLatinName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('@')) &&
           std::all_of(name.cbegin(), name.cend(),
                       [](QChar letter) { return letter.unicode() < 0x250; });
}

struct DeclaredFont {
    QString name;
    QString family;
    QString pitch;
    QString characterSet;
};

QList<DeclaredFont> declaredFonts(const QByteArray& fontTable) {
    QList<DeclaredFont> fonts;
    QXmlStreamReader reader(fontTable);
    const auto value = [&reader](QLatin1String attribute) {
        for (const QXmlStreamAttribute& each : reader.attributes())
            if (each.name() == attribute)
                return each.value().toString();
        return QString();
    };
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = reader.name();
        if (element == QLatin1String("font"))
            fonts.append({value(QLatin1String("name")), {}, {}, {}});
        else if (fonts.isEmpty())
            continue;
        else if (element == QLatin1String("family"))
            fonts.last().family = value(QLatin1String("val"));
        else if (element == QLatin1String("pitch"))
            fonts.last().pitch = value(QLatin1String("val"));
        else if (element == QLatin1String("charset"))
            fonts.last().characterSet = value(QLatin1String("val"));
    }
    return fonts;
}

} // namespace

QStringList fixedPitchFonts(const QString& path) {
    static const QRegularExpression fontTable(QStringLiteral("^word/fontTable\\.xml$"));
    QStringList names;
    for (const QByteArray& part : packageParts(path, fontTable))
        for (const DeclaredFont& font : declaredFonts(part))
            if (font.pitch == QLatin1String("fixed") &&
                (font.family.isEmpty() || font.family == QLatin1String("modern") ||
                 font.family == QLatin1String("auto")) &&
                !isEastAsianCharacterSet(font.characterSet) && isLatinName(font.name) &&
                !names.contains(font.name))
                names.append(font.name);
    return names;
}

} // namespace office::server
