#include "office/server/FontConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace office::server {

namespace {

const QString systemFonts = QStringLiteral("/usr/share/fonts");
// Wine's font folder holds its own symbol and bitmap fonts too, which would take over the names
// of Windows' symbol fonts and turn bullets into other glyphs: only Tahoma is taken from it,
// through links in a folder of the server's own.
const QStringList wineTahoma = {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
                                QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
// The system's caches are read as they are (the server cannot write them): with them, start-up
// scans no font file.
const QString systemCache = QStringLiteral("/var/cache/fontconfig");

// Windows font → the face that stands in for it. Metric-compatible where such a face exists
// (Liberation, Carlito, Caladea, Wine's Tahoma); otherwise the closest design: the Noto CJK faces
// for the Song and Hei styles, AR PL UKai for Kai and for FangSong, IPA for the Japanese faces, URW
// Gothic (Avant Garde's design, on which Century Gothic is modelled), EB Garamond, DejaVu
// (Bitstream Vera's wide, large-eyed design) for Verdana and Georgia, and Open Sans, another
// humanist sans, for Segoe UI and Trebuchet MS. Microsoft YaHei's lines are 1.32 em apart, Noto
// Sans CJK's 1.45 em: a page of YaHei text ran a tenth longer, a full page onto a second one.
// Droid Sans Fallback, a Hei face too that covers GB 2312, sets its lines 1.31 em apart (its few
// Latin letters and marks come from the generic sans-serif face). Debian's only FangSong face,
// cwTeX FangSong, is a Traditional Chinese font that lacks 2,379 of the 6,763 characters of
// GB 2312 (华, 国, 岁, …): they came from another face in the middle of a line. UKai covers all of
// them, and its pen-drawn strokes are the nearest to FangSong's of the faces that do. Windows'
// symbol fonts keep their symbols in the private-use code points U+F020–U+F0FF, which no free
// face holds: LibreOffice recodes them to the Unicode symbols of its own OpenSymbol when that
// face stands in, and draws nothing for them in any other.
const std::pair<const char*, const char*> standIns[] = {
    {"宋体", "Noto Serif CJK SC"},
    {"SimSun", "Noto Serif CJK SC"},
    {"新宋体", "Noto Serif CJK SC"},
    {"NSimSun", "Noto Serif CJK SC"},
    {"SimSun-ExtB", "Noto Serif CJK SC"},
    {"黑体", "Noto Sans CJK SC"},
    {"SimHei", "Noto Sans CJK SC"},
    {"微软雅黑", "Droid Sans Fallback"},
    {"Microsoft YaHei", "Droid Sans Fallback"},
    {"Microsoft YaHei UI", "Droid Sans Fallback"},
    {"等线", "Noto Sans CJK SC"},
    {"DengXian", "Noto Sans CJK SC"},
    {"楷体", "AR PL UKai CN"},
    {"KaiTi", "AR PL UKai CN"},
    {"楷体_GB2312", "AR PL UKai CN"},
    {"KaiTi_GB2312", "AR PL UKai CN"},
    {"仿宋", "AR PL UKai CN"},
    {"FangSong", "AR PL UKai CN"},
    {"仿宋_GB2312", "AR PL UKai CN"},
    {"FangSong_GB2312", "AR PL UKai CN"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"},
    {"Consolas", "Liberation Mono"},
    {"Lucida Sans Typewriter", "Liberation Mono"},
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Segoe UI", "Open Sans"},
    {"Trebuchet MS", "Open Sans"},
    {"Century Gothic", "URW Gothic"},
    {"Garamond", "EB Garamond"},
    {"Verdana", "DejaVu Sans"},
    {"Georgia", "DejaVu Serif"},
    {"Symbol", "OpenSymbol"},
    {"Wingdings", "OpenSymbol"},
    {"Wingdings 2", "OpenSymbol"},
    {"Wingdings 3", "OpenSymbol"},
    {"Webdings", "OpenSymbol"},
    {"MT Extra", "OpenSymbol"},
};

// Parts of names that mark a monospace font (Ubuntu Mono, Courier 10 Pitch, American Typewriter,
// Inconsolata, Source Code Pro): code listings and aligned columns keep their widths in Liberation
// Mono. Monotype's fonts are no monospace ones for their foundry's name.
const char* const monospaceNameParts[] = {"Mono", "Courier", "Typewriter", "Consol", "Code"};

// Windows serif fonts that no stand-in replaces: they fall back to the generic serif family
// instead of the sans-serif one.
const char* const serifFonts[] = {
    "Book Antiqua", "Palatino Linotype",    "Bookman Old Style", "Century", "Century Schoolbook",
    "Constantia",   "Baskerville Old Face", "Goudy Old Style",   "Sylfaen"};

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString configuration(const QString& privateFonts, const QString& privateCache) {
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n");
    xml += QStringLiteral("<dir>%1</dir>\n<dir>%2</dir>\n").arg(systemFonts, escaped(privateFonts));
    xml += QStringLiteral("<cachedir>%1</cachedir>\n<cachedir>%2</cachedir>\n")
               .arg(escaped(privateCache), systemCache);
    // The stand-in takes the Windows name's place outright: a face that merely covers the
    // characters must not win over it.
    for (const auto& [windows, standIn] : standIns)
        xml += QStringLiteral("<match target=\"pattern\"><test name=\"family\">"
                              "<string>%1</string></test><edit name=\"family\" mode=\"assign\" "
                              "binding=\"same\"><string>%2</string></edit></match>\n")
                   .arg(escaped(QString::fromUtf8(windows)), QString::fromUtf8(standIn));
    // A name nothing stands in for falls back to its class's generic family: serif for a known
    // serif font or a name that says so, sans-serif for the rest. The generic name
    // must be added before the aliases below: added after them, it is never resolved, and the
    // match falls to whichever face covers the language best (a Japanese one for Latin text).
    const QString noGenericFamily = QStringLiteral(
        "<test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>"
        "<test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>"
        "<test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>");
    const auto appendGeneric = [&](const QString& tests, const char* generic) {
        return QStringLiteral("<match target=\"pattern\">%1%2<edit name=\"family\" "
                              "mode=\"append_last\"><string>%3</string></edit></match>\n")
            .arg(noGenericFamily, tests, QString::fromLatin1(generic));
    };
    const auto familyIs = [](const char* name) {
        return QStringLiteral("<test name=\"family\"><string>%1</string></test>")
            .arg(escaped(QString::fromUtf8(name)));
    };
    // LibreOffice asks with a generic family of its own after the name (serif, unless it knows
    // better), which would win over one appended: the monospace family goes first.
    for (const char* part : monospaceNameParts)
        xml +=
            QStringLiteral("<match target=\"pattern\"><test name=\"family\" compare=\"contains\">"
                           "<string>%1</string></test><test qual=\"all\" name=\"family\" "
                           "compare=\"not_contains\"><string>Monotype</string></test>"
                           "<edit name=\"family\" mode=\"prepend_first\" binding=\"strong\">"
                           "<string>monospace</string></edit></match>\n")
                .arg(QString::fromLatin1(part));
    for (const char* name : serifFonts)
        xml += appendGeneric(familyIs(name), "serif");
    xml += appendGeneric(
        QStringLiteral("<test name=\"family\" compare=\"contains\"><string>Serif</string></test>"
                       "<test qual=\"all\" name=\"family\" compare=\"not_contains\">"
                       "<string>Sans</string></test>"),
        "serif");
    xml += appendGeneric({}, "sans-serif");
    // Generic families, Chinese after Latin.
    xml += QStringLiteral(
        "<alias><family>serif</family><prefer><family>Liberation Serif</family>"
        "<family>Noto Serif CJK SC</family><family>DejaVu Serif</family></prefer></alias>\n"
        "<alias><family>sans-serif</family><prefer><family>Liberation Sans</family>"
        "<family>Noto Sans CJK SC</family><family>DejaVu Sans</family></prefer></alias>\n"
        "<alias><family>monospace</family><prefer><family>Liberation Mono</family>"
        "<family>Noto Sans Mono CJK SC</family><family>DejaVu Sans Mono</family></prefer>"
        "</alias>\n");
    // Faces without an italic or a bold (the Chinese and Japanese ones mostly) are slanted and
    // emboldened, as the system's own configuration does: headings and emphasis keep their look.
    xml += QStringLiteral(
        "<match target=\"font\"><test name=\"slant\"><const>roman</const></test>"
        "<test target=\"pattern\" name=\"slant\" compare=\"not_eq\"><const>roman</const></test>"
        "<edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix>"
        "<double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>"
        "</times></edit><edit name=\"slant\" mode=\"assign\"><const>oblique</const></edit>"
        "<edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit></match>\n"
        "<match target=\"font\"><test name=\"weight\" compare=\"less_eq\"><const>medium</const>"
        "</test><test target=\"pattern\" name=\"weight\" compare=\"more_eq\"><const>bold</const>"
        "</test><edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit>"
        "<edit name=\"weight\" mode=\"assign\"><const>bold</const></edit></match>\n"
        "<config><rescan><int>0</int></rescan></config>\n");
    // Wine's bold Tahoma has Tahoma Bold's widths, so that bold lines break where Word breaks
    // them, but outlines hardly heavier than the regular face's. Taken for a medium weight, it
    // is still the face bold Tahoma picks, and LibreOffice emboldens it.
    xml += QStringLiteral(
        "<match target=\"scan\"><test name=\"family\"><string>Tahoma</string></test>"
        "<test name=\"weight\" compare=\"more_eq\"><const>bold</const></test>"
        "<edit name=\"weight\" mode=\"assign\"><const>medium</const></edit></match>\n"
        "</fontconfig>\n");
    return xml;
}

} // namespace

QString writeFontConfiguration(const QString& folder) {
    const QString cache = folder + QStringLiteral("/cache");
    const QString fonts = folder + QStringLiteral("/fonts");
    if (!QDir().mkpath(cache) || !QDir().mkpath(fonts))
        return {};
    for (const QString& tahoma : wineTahoma)
        if (QFile::exists(tahoma))
            QFile::link(tahoma, fonts + '/' + QFileInfo(tahoma).fileName());
    const QString path = folder + QStringLiteral("/fonts.conf");
    QFile file(path);
    const QByteArray text = configuration(fonts, cache).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

QStringList fontPaths() {
    return QStringList{systemFonts, systemCache} + wineTahoma;
}

} // namespace office::server
