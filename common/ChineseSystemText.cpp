#include "common/ChineseSystemText.h"

#include "common/SystemCalls.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <locale.h>

namespace {

// Made once and kept for the program's life: glibc gives no way to share a locale object more
// cheaply, and the texts are asked for from several threads.
locale_t chineseLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "zh_CN.UTF-8", locale_t(nullptr));
    return locale;
}

} // namespace

QString chineseSystemErrorText(int error) {
    if (const locale_t chinese = chineseLocale())
        return QString::fromUtf8(strerror_l(error, chinese));
    const char* name = strerrorname_np(error);
    return name ? QStringLiteral("系统错误 %1").arg(QLatin1String(name))
                : QStringLiteral("系统错误 %1").arg(error);
}

QString chineseSignalText(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    if (abbreviation == nullptr)
        return QStringLiteral("信号 %1").arg(signal);
    const QString name = signalName(signal);
    const locale_t chinese = chineseLocale();
    if (!chinese)
        return name;
    // strsignal follows the calling thread's locale; the thread's own is put back at once.
    const locale_t previous = uselocale(chinese);
    const QString text = QString::fromUtf8(strsignal(signal));
    uselocale(previous);
    return QStringLiteral("%1，%2").arg(text, name);
}
