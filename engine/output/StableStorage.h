#pragma once

#include <functional>

// The calls that put written files on stable storage: a file's data and size (fsync), and a
// folder's entries (fsync of the folder). A completion record vouches for pictures only once they
// have gone through here, and it is itself renamed into place and synced the same way.
//
// The calls are looked up here rather than made directly so that a test can see in which order
// they come (what a crash of the machine would leave cannot be tested; the order can). The
// program itself never replaces them.
struct StableStorageCalls {
    // fsync(2) of a file or a folder: 0, or -1 with errno.
    std::function<int(int descriptor)> sync;
    // renameat(2) within one folder, for the file that a sync made durable.
    std::function<int(int folder, const char* from, const char* to)> rename;
};

// The calls in use: fsync and renameat, unless a test has put others in their place.
StableStorageCalls& stableStorageCalls();

// Syncs `descriptor` (a file or a folder) through stableStorageCalls(): 0, or -1 with errno.
int syncToStableStorage(int descriptor);
