/*
 * Translates an English failure detail into Chinese by trying three sources in turn: the system's
 * error texts, a table of known phrases, and the detail itself if it already holds Chinese. A
 * phrase may carry a cause inside it, which goes through the same translation again, so the table
 * and chineseFailureDetail call each other. An empty result means that no Chinese is known, and
 * withCause relies on that to leave the cause out.
 */
#include "common/ChineseFailureDetail.h"

#include "common/ChineseSystemText.h"

#include <QRegularExpression>

#include <functional>
#include <vector>

namespace {

using Captures = QStringList;

// `chinese` gets the match's captured texts: index 0 is the whole detail, index 1 the first group.
struct Phrase {
    QRegularExpression english;
    std::function<QString(const Captures&)> chinese;
};

// The pattern is a regular expression, not plain text, so literal dots and brackets in it must be
// escaped. The anchors keep a short phrase from matching inside a longer detail. An alternation
// needs a group of its own, or each anchor would bind to one branch only.
QRegularExpression whole(const char* pattern) {
    return QRegularExpression(QLatin1Char('^') + QLatin1String(pattern) + QLatin1Char('$'));
}

// A system error text where one stands, else whatever else is known about the text.
QString systemOrKnown(const QString& text) {
    // 0 stands for a text that is no system error.
    if (const int error = systemErrorOfText(text))
        return chineseSystemErrorText(error);
    // This leads back into the phrase table. It ends because a captured cause is always shorter
    // than the detail it was taken from.
    return chineseFailureDetail(text);
}

// An untranslated cause is dropped together with its colon, so that no English ends up in the
// Chinese sentence.
QString withCause(const QString& reason, const QString& cause) {
    return cause.isEmpty() ? reason : reason + QStringLiteral("：") + cause;
}

// The reasons the office server, its client and the picture writer give, in their words.
const std::vector<Phrase>& phrases() {
    // Built on the first call and shared from then on; the language makes the initialization of a
    // local static safe between threads. The wording here must follow the English messages
    // exactly, as a changed message no longer matches its entry.
    static const std::vector<Phrase> table = [] {
        std::vector<Phrase> p;
        const auto fixed = [&p](const char* english, const char16_t* chinese) {
            p.push_back({whole(english),
                         [text = QString::fromUtf16(chinese)](const Captures&) { return text; }});
        };
        const auto pattern = [&p](const char* english, std::function<QString(const Captures&)> f) {
            p.push_back({whole(english), std::move(f)});
        };
        // The office server's client.
        pattern(R"(the office server stopped \((.+)\))", [](const Captures& c) {
            // A signal without a Chinese text leaves the general sentence, without empty brackets.
            const QString signal = chineseSignalText(c[1]);
            return signal.isEmpty() ? QStringLiteral("Word服务器意外停止")
                                    : QStringLiteral("Word服务器意外停止（%1）").arg(signal);
        });
        fixed("the office server stopped", u"Word服务器意外停止");
        pattern(R"(LibreOffice did not start within (\d+) s)", [](const Captures& c) {
            return QStringLiteral("LibreOffice 未能在 %1 秒内启动").arg(c[1]);
        });
        pattern(R"(The office server did not answer within (\d+) s\.)", [](const Captures& c) {
            return QStringLiteral("Word服务器在 %1 秒内没有响应").arg(c[1]);
        });
        fixed(R"(The office server has ended\.)", u"Word服务器已结束");
        fixed("the office server could not start LibreOffice", u"Word服务器无法启动LibreOffice");
        fixed("tessaly-office was not found", u"找不到Word服务器程序 tessaly-office");
        // For "tessaly-office could not be started: X", X is translated on its own and put after
        // the colon; if X is empty or unknown, only the first part remains.
        pattern("tessaly-office could not be started: (.*)", [](const Captures& c) {
            return withCause(QStringLiteral("Word服务器程序 tessaly-office 无法运行"),
                             systemOrKnown(c[1]));
        });
        fixed("no private folder for the office server", u"无法为Word服务器创建私有文件夹");
        fixed("no channel to the office server", u"无法与Word服务器建立连接");
        fixed("the program is ending", u"程序正在退出");
        // The office server itself.
        pattern("LibreOffice could not be started from (.*)", [](const Captures& c) {
            // The path is shown as it was given, since it has no translation.
            return QStringLiteral("无法从 %1 启动LibreOffice").arg(c[1]);
        });
        // The open end accepts whatever follows these words; it is not carried into the Chinese.
        fixed("LibreOffice Writer's interface files are missing.*",
              u"缺少LibreOffice Writer的界面文件，请安装完整的LibreOffice Writer");
        fixed("the office server's private folder cannot be written",
              u"Word服务器的私有文件夹无法写入");
        pattern("the office server cannot confine itself: (.*)", [](const Captures& c) {
            return withCause(QStringLiteral("Word服务器无法限制自身的文件访问"),
                             systemOrKnown(c[1]));
        });
        fixed("the kernel offers no Landlock file-system confinement.*",
              u"系统内核不提供Landlock文件访问限制");
        fixed(R"(The private folder cannot be made\.)", u"无法创建私有文件夹");
        fixed("the file is not a text document", u"不是文字文档");
        fixed(R"(the contents are of no kind that converts \(Word, RTF, OpenDocument text, WPS\))",
              u"内容不是可转换的文档（Word、RTF、OpenDocument文字、WPS）");
        fixed("a compound file holding no Word document", u"复合文件中没有Word文档");
        fixed("a zip package holding no Word or OpenDocument text document",
              u"压缩包中没有Word或OpenDocument文字文档");
        fixed("an OpenDocument file that is not text", u"OpenDocument文件不是文字文档");
        fixed("an Office Open XML package that is not a Word document",
              u"Office Open XML压缩包不是Word文档");
        fixed("the document has no pages", u"文档没有页面");
        // The picture writer.
        fixed("something that is not a regular file has that name", u"已有同名的非普通文件");
        fixed("a file of that name is in the way", u"已有同名的文件");
        fixed("no encoder for this format", u"不支持这种图片格式");
        fixed(R"(the picture could not be made \(out of memory\))", u"无法生成图片（内存不足）");
        fixed("the picture could not be encoded", u"图片无法编码");
        fixed("out of memory", u"内存不足");
        return p;
    }();
    return table;
}

// One Han character is enough. The test goes by UTF-16 unit, so characters stored as surrogate
// pairs do not count, nor does Chinese punctuation alone.
bool hasChinese(const QString& text) {
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

} // namespace

QString chineseFailureDetail(const QString& detail) {
    if (detail.isEmpty())
        return {};
    // Asked before the table, so a text that is both a system error and a phrase gets the system
    // error's Chinese.
    if (const int error = systemErrorOfText(detail))
        return chineseSystemErrorText(error);
    // The first matching phrase wins, so an entry with an open end must stand after any narrower
    // one it would also match.
    for (const Phrase& phrase : phrases()) {
        const QRegularExpressionMatch match = phrase.english.match(detail);
        if (match.hasMatch())
            return phrase.chinese(match.capturedTexts());
    }
    // Already Chinese: the system's own text under a Chinese locale.
    return hasChinese(detail) ? detail : QString();
}
