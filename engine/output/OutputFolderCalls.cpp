/*
 * Hands out one process-wide table of system calls, built on first use and returned by reference,
 * so a replaced entry holds for later callers too.
 */
#include "engine/output/OutputFolderCalls.h"

#include "common/SystemCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

OutputFolderCalls& outputFolderCalls() {
    static OutputFolderCalls calls{
        [](int at, const char* name, int flags) {
            // Only this branch follows links, as plain open does; O_CLOEXEC keeps the descriptor
            // from surviving an exec.
            if (at == AT_FDCWD)
                return ::open(name, flags | O_CLOEXEC);
            return openBeneath(at, name, flags);
        },
        [](int descriptor, int operation) { return ::flock(descriptor, operation); },
        [](DIR* listing) { return ::readdir(listing); },
        [](int descriptor, void* data, size_t size) { return ::read(descriptor, data, size); },
        [](int at, const char* name, int flags) { return ::unlinkat(at, name, flags); },
        [](int at, const char* name, struct stat* status) {
            return ::fstatat(at, name, status, AT_SYMLINK_NOFOLLOW);
        },
    };
    return calls;
}
