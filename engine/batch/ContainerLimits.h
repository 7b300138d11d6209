#pragma once

#include <QString>

#include <cstdint>

// What this process may use of the machine: the processors it may run on and the memory it may
// still take, each the smaller of what the machine offers and what its control groups (v2, or
// v1 where the system still mounts them) allow. A container sees its own limits, not the
// host's.

// Where a limit comes from, so that the user can be told.
enum class LimitSource {
    Processors,       // the CPU affinity
    CgroupCpuQuota,   // cpu.max, or cpu.cfs_quota_us / cpu.cfs_period_us
    AvailableMemory,  // MemAvailable of /proc/meminfo
    CgroupMemoryLimit // memory.max less memory.current, or their v1 names
};

struct ContainerLimits {
    int processors = 1;
    LimitSource processorsFrom = LimitSource::Processors;
    // 0 when nothing says how much memory there is.
    std::uint64_t memoryBytes = 0;
    LimitSource memoryFrom = LimitSource::AvailableMemory;
};

// Reads the limits from the files under `root`: /proc/meminfo, /proc/self/status,
// /proc/self/cgroup, /proc/self/mountinfo and the control group folders that mountinfo names.
// Another root lets tests give a made-up system.
ContainerLimits readContainerLimits(const QString& root = QStringLiteral("/"));

// "the processors", "the cgroup's CPU quota", … for "(here: 2, from …)".
QString limitSourceText(LimitSource source);
