#include "office/server/FixedPitchFonts.h"

#include "office/server/CompoundFile.h"
#include "office/server/PackageParts.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>

namespace office::server {

namespace {

// A font table larger than this is no real one.
constexpr qint64 largestFontTable = qint64(1) << 24;

// Word's character sets of the Chinese, Japanese and Korean fonts: Shift JIS, Hangul, Johab,
// GB 2312 and Big5.
bool isEastAsianCharacterSet(unsigned characterSet) {
    return characterSet == 0x80 || characterSet == 0x81 || characterSet == 0x82 ||
           characterSet == 0x86 || characterSet == 0x88;
}

// A name of Latin letters only (an East Asian font's vertical form starts with @).
bool isLatinName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('@')) &&
           std::all_of(name.cbegin(), name.cend(),
                       [](QChar letter) { return letter.unicode() < 0x250; });
}

// A font as the document's font table declares it.
struct DeclaredFont {
    QString name;
    bool fixedPitch = false;
    // Of the modern family (Word's monospace class), or of none.
    bool modernOrNoFamily = false;
    bool eastAsianCharacterSet = false;
};

QList<DeclaredFont> packageFonts(const QByteArray& fontTable) {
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
        if (element == QLatin1String("font")) {
            DeclaredFont font;
            font.name = value(QLatin1String("name"));
            font.modernOrNoFamily = true;
            fonts.append(font);
        } else if (fonts.isEmpty()) {
            continue;
        } else if (element == QLatin1String("family")) {
            const QString family = value(QLatin1String("val"));
            fonts.last().modernOrNoFamily =
                family == QLatin1String("modern") || family == QLatin1String("auto");
        } else if (element == QLatin1String("pitch")) {
            fonts.last().fixedPitch = value(QLatin1String("val")) == QLatin1String("fixed");
        } else if (element == QLatin1String("charset")) {
            fonts.last().eastAsianCharacterSet =
                isEastAsianCharacterSet(value(QLatin1String("val")).toUInt(nullptr, 16));
        }
    }
    return fonts;
}

QByteArray streamBytes(GsfInput* stream, qint64 offset, qint64 size) {
    if (stream == nullptr || offset < 0 || size <= 0 || size > largestFontTable ||
        offset + size > gsf_input_size(stream) || gsf_input_seek(stream, offset, G_SEEK_SET))
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    if (gsf_input_read(stream, size, reinterpret_cast<guint8*>(bytes.data())) == nullptr)
        return {};
    return bytes;
}

unsigned little16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t little32(const QByteArray& bytes, qsizetype at) {
    return little16(bytes, at) | std::uint32_t(little16(bytes, at + 2)) << 16;
}

// A Word 97–2003 document's font table (SttbfFfn), found through the file information block at
// the start of the WordDocument stream, in the table stream the block names.
QList<DeclaredFont> compoundFileFonts(const QString& path) {
    const GObjectPtr<GsfInfile> storage = openCompoundFile(path);
    if (!storage)
        return {};
    const GObjectPtr<GsfInput> word = compoundFileChild(storage.get(), u"WordDocument");
    const QByteArray fib =
        streamBytes(word.get(), 0, std::min<qint64>(word ? gsf_input_size(word.get()) : 0, 1024));
    // The base block (32 bytes), then counted arrays of 16-bit and of 32-bit values, then the
    // offsets and sizes of the document's tables, the font table's being the 16th pair. Word 6
    // and 95 (whose version, at byte 2, is below Word 97's 193) lay their block out otherwise.
    if (fib.size() < 34 || little16(fib, 2) < 193)
        return {};
    const qsizetype shorts = 32;
    const qsizetype longs = shorts + 2 + 2 * qsizetype(little16(fib, shorts));
    if (fib.size() < longs + 2)
        return {};
    const qsizetype pairs = longs + 2 + 4 * qsizetype(little16(fib, longs)) + 2;
    const qsizetype fontTablePair = pairs + 15 * 8;
    if (fib.size() < fontTablePair + 8 || little16(fib, pairs - 2) < 16)
        return {};
    const bool table1 = (little16(fib, 10) & 0x0200u) != 0;
    const GObjectPtr<GsfInput> table =
        compoundFileChild(storage.get(), table1 ? u"1Table" : u"0Table");
    const QByteArray fonts =
        streamBytes(table.get(), little32(fib, fontTablePair), little32(fib, fontTablePair + 4));
    if (fonts.size() < 4)
        return {};
    // A count of fonts, the size of extra data (none), then each font's entry (FFN) after a
    // byte that gives its size: the pitch in bits 0–1 of its first byte (1: fixed), the family
    // in bits 4–6 (0: none, 3: modern), the character set at byte 3, the name in UTF-16 from
    // byte 39.
    QList<DeclaredFont> declared;
    qsizetype at = 4;
    for (unsigned index = 0, count = little16(fonts, 0); index < count; ++index) {
        if (at >= fonts.size())
            break;
        const qsizetype size = static_cast<std::uint8_t>(fonts[at]);
        const qsizetype entry = at + 1;
        at = entry + size;
        if (size < 41 || at > fonts.size())
            break;
        const auto flags = static_cast<std::uint8_t>(fonts[entry]);
        DeclaredFont font;
        font.fixedPitch = (flags & 0x03u) == 1;
        const unsigned family = (flags >> 4) & 0x07u;
        font.modernOrNoFamily = family == 0 || family == 3;
        font.eastAsianCharacterSet =
            isEastAsianCharacterSet(static_cast<std::uint8_t>(fonts[entry + 3]));
        for (qsizetype letter = entry + 39; letter + 2 <= at; letter += 2) {
            const auto unit = static_cast<char16_t>(little16(fonts, letter));
            if (unit == 0)
                break;
            font.name += QChar(unit);
        }
        declared.append(font);
    }
    return declared;
}

} // namespace

QStringList fixedPitchFonts(const QString& path) {
    static const QRegularExpression fontTable(QStringLiteral("^word/fontTable\\.xml$"));
    QList<DeclaredFont> declared;
    for (const QByteArray& part : packageParts(path, fontTable))
        declared += packageFonts(part);
    if (declared.isEmpty())
        declared = compoundFileFonts(path);
    QStringList names;
    for (const DeclaredFont& font : declared)
        if (font.fixedPitch && font.modernOrNoFamily && !font.eastAsianCharacterSet &&
            isLatinName(font.name) && !names.contains(font.name))
            names.append(font.name);
    return names;
}

} // namespace office::server
