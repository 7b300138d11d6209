/*
 * Turns container limits into counts of office servers and drawing threads. Memory sets a ceiling
 * between 1 and 64; TESSALY_JOBS may ask for fewer, else the processor count may lower it.
 */
#include "engine/batch/MachineCapacity.h"

#include <algorithm>

int availableProcessors() {
    return readContainerLimits().processors;
}

JobsLimit serversMemoryAllows(const ContainerLimits& limits, std::uint64_t reservationBytes) {
    const QString source = limitSourceText(limits.memoryFrom);
    if (limits.memoryBytes == 0 || reservationBytes == 0)
        return {1, source};
    // 8192 MiB over 1280 MiB gives 6 servers; 1024 MiB gives 0, raised to 1.
    return {
        static_cast<int>(std::clamp<std::uint64_t>(limits.memoryBytes / reservationBytes, 1, 64)),
        source};
}

JobsLimit defaultJobs(const ContainerLimits& limits, std::uint64_t reservationBytes) {
    const JobsLimit memory = serversMemoryAllows(limits, reservationBytes);
    bool isNumber = false;
    const int asked = qEnvironmentVariableIntValue("TESSALY_JOBS", &isNumber);
    // A number below 1 counts as unset.
    if (isNumber && asked >= 1)
        return asked <= memory.count ? JobsLimit{asked, QStringLiteral("TESSALY_JOBS")} : memory;
    if (limits.processors < memory.count)
        return {limits.processors, limitSourceText(limits.processorsFrom)};
    return memory;
}

int defaultJobs() {
    return defaultJobs(readContainerLimits()).count;
}

int defaultDrawingThreads() {
    return availableProcessors();
}
