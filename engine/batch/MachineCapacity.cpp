#include "MachineCapacity.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <sched.h>
#include <thread>

namespace {

// MemAvailable from /proc/meminfo, in bytes; 0 when it cannot be read.
std::uint64_t availableMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression line(QStringLiteral("^MemAvailable:\\s+(\\d+) kB"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(meminfo.readAll()));
    return match.hasMatch() ? match.captured(1).toULongLong() * 1024 : 0;
}

} // namespace

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int serversMemoryAllows() {
    const std::uint64_t memory = availableMemory();
    if (memory == 0)
        return 1;
    return static_cast<int>(std::clamp<std::uint64_t>(memory / kServerMemoryBytes, 1, 64));
}

int defaultJobs() {
    bool isNumber = false;
    const int asked = qEnvironmentVariableIntValue("TESSALY_JOBS", &isNumber);
    if (isNumber && asked >= 1)
        return std::min(asked, serversMemoryAllows());
    return std::min(availableProcessors(), serversMemoryAllows());
}

int defaultDrawingThreads() {
    return availableProcessors();
}
