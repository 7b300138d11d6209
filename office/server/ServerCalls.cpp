/*
 * Forwards each call of one process-wide table straight to the system, leaving the result and
 * errno for the caller to read.
 */
#include "office/server/ServerCalls.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace office::server {

ServerCalls& serverCalls() {
    // Built on the first call, then shared: a member replaced through the returned reference stays
    // replaced for later callers.
    static ServerCalls calls{
        [](int descriptor, void* data, size_t size, off_t offset) {
            return ::pread(descriptor, data, size, offset);
        },
        [](int resource, const rlimit* limit) {
            // glibc declares this parameter as an enumeration in C++, and an int does not convert
            // to one implicitly.
            return ::setrlimit(static_cast<__rlimit_resource>(resource), limit);
        },
        [](int resource, rlimit* limit) {
            return ::getrlimit(static_cast<__rlimit_resource>(resource), limit);
        },
        [] { return ::prctl(PR_SET_CHILD_SUBREAPER, 1); },
        [](unsigned first, unsigned last) { return ::close_range(first, last, 0); },
    };
    return calls;
}

} // namespace office::server
