#pragma once

#include "OfficeLimits.h"

#include <cstdint>

// How much of the machine a batch may take.

// The address space each office server may use: far above a real document's needs, low enough
// that a hostile one cannot make the machine swap.
inline constexpr std::uint64_t kServerMemoryLimitBytes = std::uint64_t{4} << 30;

// The memory one office server may take at most: its address space and its private folder,
// which lives in memory.
inline constexpr std::uint64_t kServerMemoryBytes = kServerMemoryLimitBytes + kPrivateFolderBytes;

// The processors this process may run on.
int availableProcessors();

// How many office servers the memory available now holds at their limit (kServerMemoryBytes);
// at least one.
int serversMemoryAllows();

// Office servers for a batch when nobody says: TESSALY_JOBS when it is set to a number, else as
// many as the processors and the memory allow.
int defaultJobs();

// Threads that draw and write pages beside the office servers.
int defaultDrawingThreads();
