#include "common/LocalPath.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// The length of the well-formed UTF-8 sequence starting at `at`, or 0 when there is none.
int utf8SequenceLength(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

QString decodeLocalPath(const QByteArray& bytes) {
    QString path;
    path.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            path.append(QChar(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        path.append(QString::fromUtf8(bytes.constData() + at, length));
        at += length;
    }
    return path;
}

QByteArray encodeLocalPath(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(path).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A lone escape stands for its byte; one that is half of a real pair cannot occur,
        // since escapes are low surrogates and a pair's second half follows a high one.
        const bool pairedHalf = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        if (isEscapedByte(unit) && !pairedHalf) {
            flushRun(i);
            bytes.append(static_cast<char>(unit - kEscapeBase));
            runStart = i + 1;
        }
    }
    flushRun(path.size());
    return bytes;
}

namespace {

// The code point that starts at `i`: a pair's first half gives the pair's.
char32_t codePointAt(const QString& path, qsizetype i) {
    const char16_t unit = path[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
        QChar::isLowSurrogate(path[i + 1].unicode()))
        return QChar::surrogateToUcs4(unit, path[i + 1].unicode());
    return unit;
}

// Characters that change how the text around them shows without showing themselves, such as
// U+202E (right-to-left override, which turns "gpj.exe" round), or that break the line as
// U+2028 does.
bool isInvisibleFormat(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Format || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

} // namespace

QString printablePath(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        const bool pairedHalf = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        if (isEscapedByte(unit) && !pairedHalf)
            shown += QStringLiteral("\\x%1").arg(unit - kEscapeBase, 2, 16, QLatin1Char('0'));
        else if (unit == 0x1B)
            shown += QStringLiteral("\\e");
        else if (unit == '\n')
            shown += QStringLiteral("\\n");
        else if (unit == '\r')
            shown += QStringLiteral("\\r");
        else if (unit == '\t')
            shown += QStringLiteral("\\t");
        else if (unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0))
            shown += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (unit == '\\')
            shown += QStringLiteral("\\\\");
        else if (const char32_t code = codePointAt(path, i); isInvisibleFormat(code)) {
            const bool wide = code > 0xFFFF;
            shown += (wide ? QStringLiteral("\\U%1") : QStringLiteral("\\u%1"))
                         .arg(static_cast<uint>(code), wide ? 8 : 4, 16, QLatin1Char('0'));
            i += wide ? 1 : 0;
        } else
            shown += path[i];
    }
    return shown;
}
