// Preloaded into tessaly-convert by the error tests: makes the file system fail the way a full
// disk or a network file system does, for the pictures being written (the writer's hidden
// ".part" files) of tessaly-convert only. TESSALY_TEST_FAILING=write fails every write with ENOSPC;
// TESSALY_TEST_FAILING=close lets the writes through and fails close() with EIO, after the
// descriptor is closed, as NFS reports a write-back error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool isPictureBeingWritten(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, target, sizeof target - 1);
    if (size < 5)
        return false;
    target[size] = '\0';
    return std::strcmp(target + size - 5, ".part") == 0;
}

// Only the program itself: the office server it starts inherits the preload.
bool failing(const char* what) {
    const char* chosen = std::getenv("TESSALY_TEST_FAILING");
    return chosen != nullptr && std::strcmp(chosen, what) == 0 &&
           std::strcmp(program_invocation_short_name, "tessaly-convert") == 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (failing("write") && isPictureBeingWritten(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return ::syscall(SYS_write, fd, data, size);
}

extern "C" int close(int fd) {
    const bool fail = failing("close") && isPictureBeingWritten(fd);
    const long closed = ::syscall(SYS_close, fd);
    if (closed == 0 && fail) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(closed);
}
