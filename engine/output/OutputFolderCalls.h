#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

// The calls that open, lock, list, read and remove what lies in the output folder. A failure of
// any of them reaches the user as the system's own reason; they are looked up here rather than
// made directly so that a test can make one fail as a disk or a file system would (EIO, EACCES
// even for root, ENOLCK), which no real folder of a test does on demand. The program itself
// never replaces them.
struct OutputFolderCalls {
    // Opens `name` below the folder `at` as openBeneath does (no link followed, never above
    // `at`); with `at` AT_FDCWD, `name` is the output folder as the user named it, which may be
    // a link. 0 or more, or -1 with errno.
    std::function<int(int at, const char* name, int flags)> open;
    // flock(2).
    std::function<int(int descriptor, int operation)> lock;
    // readdir(3): the next entry, or null at the end (errno untouched) or on an error (errno
    // set).
    std::function<dirent*(DIR* listing)> list;
    // read(2).
    std::function<ssize_t(int descriptor, void* data, size_t size)> read;
    // unlinkat(2).
    std::function<int(int at, const char* name, int flags)> remove;
    // fstatat(2) of `name` below `at`, a link there not followed.
    std::function<int(int at, const char* name, struct stat* status)> status;
};

// The calls in use: the system's, unless a test has put others in their place.
OutputFolderCalls& outputFolderCalls();
