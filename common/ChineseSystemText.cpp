#include "common/ChineseSystemText.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <locale.h>

namespace {

constexpr int kHighestErrno = 133; // EHWPOISON, the last value Linux defines

// Made once and kept for the program's life: glibc gives no way to share a locale object more
// cheaply, and the texts are asked for from several threads.
locale_t chineseLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "zh_CN.UTF-8", locale_t(nullptr));
    return locale;
}

int signalOfName(const QString& name) {
    if (!name.startsWith(QLatin1String("SIG")))
        return 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        const char* abbreviation = sigabbrev_np(signal);
        if (abbreviation && name.mid(3) == QLatin1String(abbreviation))
            return signal;
    }
    return 0;
}

} // namespace

QString chineseSystemErrorText(int error) {
    if (const locale_t chinese = chineseLocale())
        return QString::fromUtf8(strerror_l(error, chinese));
    const char* name = strerrorname_np(error);
    return name ? QStringLiteral("系统错误 %1").arg(QLatin1String(name))
                : QStringLiteral("系统错误 %1").arg(error);
}

QString chineseSignalText(const QString& signalName) {
    static const QRegularExpression numbered(QStringLiteral("^signal (\\d+)$"));
    const QRegularExpressionMatch unnamed = numbered.match(signalName);
    if (unnamed.hasMatch())
        return QStringLiteral("信号 %1").arg(unnamed.captured(1));
    const int signal = signalOfName(signalName);
    const locale_t chinese = chineseLocale();
    if (signal == 0)
        return {};
    if (!chinese)
        return signalName;
    // strsignal follows the calling thread's locale; the thread's own is put back at once.
    const locale_t previous = uselocale(chinese);
    const QString text = QString::fromUtf8(strsignal(signal));
    uselocale(previous);
    return QStringLiteral("%1，%2").arg(text, signalName);
}

int systemErrorOfText(const QString& text) {
    if (text.isEmpty())
        return 0;
    for (int error = 1; error <= kHighestErrno; ++error) {
        if (text == QString::fromLocal8Bit(std::strerror(error)))
            return error;
    }
    return 0;
}
