#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>

// The system calls of the server's set-up and of its reading of the document, whose failures
// reach the program as the system's own reasons. They are looked up here rather than made
// directly so that a test can make one fail as the system would (a disk that returns EIO, a
// kernel that refuses a limit or a subreaper), which no real condition of a test does on demand.
// The server itself never replaces them.
namespace office::server {

struct ServerCalls {
    // pread(2).
    std::function<ssize_t(int descriptor, void* data, size_t size, off_t offset)> readAt;
    // setrlimit(2) and getrlimit(2).
    std::function<int(int resource, const rlimit* limit)> setLimit;
    std::function<int(int resource, rlimit* limit)> getLimit;
    // prctl(PR_SET_CHILD_SUBREAPER, 1).
    std::function<int()> becomeSubreaper;
    // close_range(2) without flags.
    std::function<int(unsigned first, unsigned last)> closeRange;
};

// The calls in use: the system's, unless a test has put others in their place.
ServerCalls& serverCalls();

} // namespace office::server
