#include "FontConfiguration.h"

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
// for the Song and Hei styles, AR PL UKai for Kai, cwTeX FangSong for FangSong, IPA for the
// Japanese faces, URW Gothic (Avant Garde's design, on which Century Gothic is modelled), EB
// Garamond, DejaVu (Bitstream Vera's wide, large-eyed design) for Verdana and Georgia, and
// Open Sans, another humanist sans, for Segoe UI and Trebuchet MS.
const std::pair<const char*, const char*> standIns[] = {
    {"宋体", "Noto Serif CJK SC"},
    {"SimSun", "Noto Serif CJK SC"},
    {"新宋体", "Noto Serif CJK SC"},
    {"NSimSun", "Noto Serif CJK SC"},
    {"SimSun-ExtB", "Noto Serif CJK SC"},
    {"黑体", "Noto Sans CJK SC"},
    {"SimHei", "Noto Sans CJK SC"},
    {"微软雅黑", "Noto Sans CJK SC"},
    {"Microsoft YaHei", "Noto Sans CJK SC"},
    {"Microsoft YaHei UI", "Noto Sans CJK SC"},
    {"等线", "Noto Sans CJK SC"},
    {"DengXian", "Noto Sans CJK SC"},
    {"楷体", "AR PL UKai CN"},
    {"KaiTi", "AR PL UKai CN"},
    {"楷体_GB2312", "AR PL UKai CN"},
    {"KaiTi_GB2312", "AR PL UKai CN"},
    {"仿宋", "cwTeXFangSong"},
    {"FangSong", "cwTeXFangSong"},
    {"仿宋_GB2312", "cwTeXFangSong"},
    {"FangSong_GB2312", "cwTeXFangSong"},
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
    {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
    {"Segoe UI", "Open Sans"},
    {"Trebuchet MS", "Open Sans"},
    {"Century Gothic", "URW Gothic"},
    {"Garamond", "EB Garamond"},
    {"Verdana", "DejaVu Sans"},
    {"Georgia", "DejaVu Serif"},
};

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
    // Generic families, Chinese after Latin, and sans-serif for a name nothing knows.
    xml += QStringLiteral(
        "<alias><family>serif</family><prefer><family>Liberation Serif</family>"
        "<family>Noto Serif CJK SC</family><family>DejaVu Serif</family></prefer></alias>\n"
        "<alias><family>sans-serif</family><prefer><family>Liberation Sans</family>"
        "<family>Noto Sans CJK SC</family><family>DejaVu Sans</family></prefer></alias>\n"
        "<alias><family>monospace</family><prefer><family>Liberation Mono</family>"
        "<family>Noto Sans Mono CJK SC</family><family>DejaVu Sans Mono</family></prefer>"
        "</alias>\n"
        "<match target=\"pattern\"><test qual=\"all\" name=\"family\" compare=\"not_eq\">"
        "<string>sans-serif</string></test><test qual=\"all\" name=\"family\" "
        "compare=\"not_eq\"><string>serif</string></test><test qual=\"all\" name=\"family\" "
        "compare=\"not_eq\"><string>monospace</string></test><edit name=\"family\" "
        "mode=\"append_last\"><string>sans-serif</string></edit></match>\n"
        "<config><rescan><int>0</int></rescan></config>\n"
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
