#pragma once

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What the programs need around the system's own calls: a descriptor that closes itself, the
// system's words for an error and a signal, and a folder opened without following a link.
// Header-only, so that the office server, which links nothing of the engine, has them too.

// An open descriptor, closed when it is replaced or goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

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

// Opens the folder `name` (relative to `at`, or AT_FDCWD) for reading, not following a
// symbolic link at its own name. On failure -1, with errno kept, and `isLink` tells whether a
// link stood there (the system reports that as ELOOP or as ENOTDIR).
inline int openFolderWithoutFollowing(int at, const char* name, bool& isLink) {
    isLink = false;
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat status {};
        isLink = error == ELOOP || (::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                                    S_ISLNK(status.st_mode));
        errno = error;
    }
    return fd;
}
