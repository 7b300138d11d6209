/*
 * Closes the process's descriptors from 3 up, sparing at most one. closeInheritedDescriptors
 * splits the numbers into a range below the spared one and a range above it, and closeRange closes
 * each with one system call, or number by number where the kernel lacks that call.
 */
#include "office/server/InheritedDescriptors.h"

#include "office/server/ServerCalls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace office::server {

namespace {

Result<> closeRange(unsigned first, unsigned last) {
    if (first > last)
        return {};
    if (serverCalls().closeRange(first, last) == 0)
        return {};
    if (errno != ENOSYS)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotStartServer, {}, errno));
    // A kernel before 5.9: close what /proc lists, or every number up to the limit.
    std::vector<int> open;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listing)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            // The listing's own descriptor is left out because closedir has already closed it when
            // the loop at the end runs. Entries such as "." fail the number test.
            if (end != entry->d_name && *end == '\0' && fd != ::dirfd(listing) &&
                static_cast<unsigned long>(fd) >= first && static_cast<unsigned long>(fd) <= last)
                open.push_back(static_cast<int>(fd));
        }
        ::closedir(listing);
    } else {
        rlimit limit{};
        const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        for (unsigned fd = first; fd <= last && fd < most; ++fd)
            open.push_back(static_cast<int>(fd));
    }
    for (const int fd : open)
        ::close(fd);
    return {};
}

} // namespace

Result<> closeInheritedDescriptors(int keep) {
    const unsigned first = 3;
    if (keep < static_cast<int>(first))
        return closeRange(first, UINT_MAX);
    // A `keep` of 3 gives the range 3 to 2, which closeRange takes as empty.
    if (Result<> below = closeRange(first, static_cast<unsigned>(keep) - 1); !below)
        return below;
    if (keep == INT_MAX)
        return {};
    return closeRange(static_cast<unsigned>(keep) + 1, UINT_MAX);
}

} // namespace office::server
