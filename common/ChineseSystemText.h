#pragma once

#include <QString>

// What the system says about an error or a signal, in Chinese whatever the program's locale:
// glibc's own zh_CN translation, which needs the zh_CN.UTF-8 locale (the set-up makes it).
// Without that locale the texts fall back to the error's or signal's name.

// "设备上没有空间" for ENOSPC.
QString chineseSystemErrorText(int error);
// "已杀死，SIGKILL" for SIGKILL, "信号 40" for a signal of no name.
QString chineseSignalText(int signal);
