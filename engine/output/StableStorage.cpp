/*
 * Keeps one process-wide table of fsync and renameat, built on first use; syncToStableStorage
 * looks its call up there each time.
 */
#include "engine/output/StableStorage.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

StableStorageCalls& stableStorageCalls() {
    static StableStorageCalls calls{
        [](int descriptor) { return ::fsync(descriptor); },
        [](int folder, const char* from, const char* to) {
            return ::renameat(folder, from, folder, to);
        },
    };
    return calls;
}

int syncToStableStorage(int descriptor) {
    return stableStorageCalls().sync(descriptor);
}
