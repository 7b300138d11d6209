#pragma once

#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// What the programs need around the system's own calls: a descriptor that closes itself, the
// system's words for an error and a signal, and files opened below a folder without following a
// link.
// Header-only, so that the office server, which links nothing of the engine, has them too.

// An open descriptor, closed when it is replaced or goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }

    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over, no longer closing it.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// The system's text for an errno value.
inline QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The name of a signal as people know it ("SIGSEGV"), or its number.
inline QString signalName(int signal) {
    if (const char* abbreviation = sigabbrev_np(signal))
        return QStringLiteral("SIG") + QString::fromLatin1(abbreviation);
    return QStringLiteral("signal %1").arg(signal);
}

// Opens `name` below the folder `at` (a descriptor, or AT_FDCWD) with open(2)'s `flags`, never
// through a symbolic link at any of its components and never above `at`: openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else one component at a time
// with O_NOFOLLOW. The descriptor is always close-on-exec. On failure -1 with errno kept; a
// link on the way gives ELOOP (or ENOTDIR, from O_DIRECTORY).
inline int openBeneath(int at, const char* name, int flags, mode_t mode = 0) {
    flags |= O_CLOEXEC | O_NOFOLLOW;
    static std::atomic<bool> kernelLacksOpenat2{false};
    if (!kernelLacksOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        how.mode = (flags & O_CREAT) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, at, name, &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // Older kernels lack it; some container filters refuse calls they do not know.
        if (errno == ENOSYS)
            kernelLacksOpenat2.store(true, std::memory_order_relaxed);
        else if (errno != EPERM)
            return -1;
    }
    if (name[0] == '/')
        return errno = EXDEV, -1;
    // Folders on the way, each opened below the one before without following a link.
    const char* component = name;
    int folder = at;
    for (const char* slash; (slash = std::strchr(component, '/')) != nullptr;
         component = slash + 1) {
        const std::string step(component, static_cast<std::size_t>(slash - component));
        if (step.empty() || step == ".")
            continue;
        if (step == "..") {
            if (folder != at)
                ::close(folder);
            return errno = EXDEV, -1;
        }
        const int next =
            ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (folder != at)
            ::close(folder);
        if (next < 0)
            return errno = error, -1;
        folder = next;
    }
    if (std::strcmp(component, "..") == 0) {
        if (folder != at)
            ::close(folder);
        return errno = EXDEV, -1;
    }
    const int fd = ::openat(folder, *component != 0 ? component : ".", flags, mode);
    const int error = errno;
    if (folder != at)
        ::close(folder);
    errno = error;
    return fd;
}

// Whether opening `name` below `at` failed with `error` because a symbolic link stood there
// (the system reports that as ELOOP, or as ENOTDIR when a folder was asked for).
inline bool failedAtLink(int at, const char* name, int error) {
    struct stat status {};
    return error == ELOOP ||
           (error == ENOTDIR && ::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(status.st_mode));
}

// Opens the folder `name` (relative to `at`, or AT_FDCWD) for reading, with openBeneath. On
// failure -1, with errno kept, and `isLink` tells whether a link stood there.
inline int openFolderWithoutFollowing(int at, const char* name, bool& isLink) {
    const int fd = openBeneath(at, name, O_RDONLY | O_DIRECTORY);
    isLink = fd < 0 && failedAtLink(at, name, errno);
    return fd;
}

// Whether `name` below `at` (a descriptor, or AT_FDCWD) is still the file held open as `open`,
// the name's last component not followed: another program may have removed or replaced it
// between the opening and now.
inline bool stillNames(int at, const char* name, int open) {
    struct stat there {};
    struct stat held {};
    return ::fstatat(at, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(open, &held) == 0 &&
           there.st_dev == held.st_dev && there.st_ino == held.st_ino;
}
