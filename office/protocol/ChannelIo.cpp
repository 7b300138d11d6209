#include "ChannelIo.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace office::wire {

namespace {

int millisecondsUntil(Deadline deadline) {
    if (!deadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          *deadline - std::chrono::steady_clock::now())
                          .count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Moves `size` bytes with `step` (one send or recv) whenever the channel is ready for it.
template <typename Buffer, typename Step>
Transfer transferAll(int channel, short ready, Buffer data, std::size_t size, Deadline deadline,
                     Step step) {
    while (size > 0) {
        pollfd readiness{channel, ready, 0};
        const int polled = poll(&readiness, 1, millisecondsUntil(deadline));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return Transfer::TimedOut;
        if (polled < 0)
            return Transfer::Closed;
        const ssize_t moved = step(data, size);
        if (moved < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (moved <= 0)
            return Transfer::Closed;
        data += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return Transfer::Done;
}

} // namespace

Transfer sendAll(int channel, const char* data, std::size_t size, Deadline deadline) {
    // MSG_NOSIGNAL: a peer that is gone is an answer, not a reason to die of SIGPIPE.
    return transferAll(channel, POLLOUT, data, size, deadline, [channel](const char* at, size_t n) {
        return send(channel, at, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

Transfer receiveAll(int channel, char* data, std::size_t size, Deadline deadline) {
    return transferAll(channel, POLLIN, data, size, deadline, [channel](char* at, size_t n) {
        return recv(channel, at, n, MSG_DONTWAIT);
    });
}

} // namespace office::wire
