#pragma once

#include "common/OfficeLimits.h"
#include "engine/batch/ContainerLimits.h"

#include <QString>

#include <cstdint>

// How much of the machine a batch may take: of a container, its own limits, not the host's.

// The address space each office server may use: far above a real document's needs, low enough
// that a hostile one cannot make the machine swap.
inline constexpr std::uint64_t kServerMemoryLimitBytes = std::uint64_t{4} << 30;

// A number of office servers and, for telling the user, where it comes from.
struct JobsLimit {
    int count = 1;
    QString source; // "the available memory", "the cgroup's memory limit", "TESSALY_JOBS", …
};

// The memory one office server may take at most, enforced: its address space and its private
// folder, which lives in memory. A safety cap against hostile documents, not what a server uses.
inline constexpr std::uint64_t kServerMemoryBytes = kServerMemoryLimitBytes + kPrivateFolderBytes;

// What --jobs plans with for each office server unless told otherwise (--server-memory): the
// most one server took, its private folder included, converting 540 real documents at each
// picture size (1063 MiB; bench/cli/server-memory.sh), and a fifth more.
inline constexpr std::uint64_t kServerReservationBytes = std::uint64_t{1280} << 20;

// The processors this process may run on, within its cgroup's CPU quota.
int availableProcessors();

// How many office servers the memory available now (within the cgroup's limit) holds, each
// reserving `reservationBytes`; at least one.
JobsLimit serversMemoryAllows(const ContainerLimits& limits,
                              std::uint64_t reservationBytes = kServerReservationBytes);

// Office servers for a batch when nobody says: TESSALY_JOBS when it is set to a number, else as
// many as the processors and the memory allow.
int defaultJobs();
JobsLimit defaultJobs(const ContainerLimits& limits,
                      std::uint64_t reservationBytes = kServerReservationBytes);

// Threads that draw and write pages beside the office servers.
int defaultDrawingThreads();
