#include "office/protocol/ChannelIo.h"

#include "office/protocol/WireProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Room for a few descriptors: a peer that sends more than one gets the extra ones closed.
constexpr int maxDescriptors = 4;

// Every descriptor in the control messages of `message`: the first one goes to `file` when that
// is still free, any other one is closed.
void keepFirstDescriptor(msghdr& message, int& file) {
    for (cmsghdr* control = CMSG_FIRSTHDR(&message); control != nullptr;
         control = CMSG_NXTHDR(&message, control)) {
        if (control->cmsg_level != SOL_SOCKET || control->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (control->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(control) + i * sizeof(int), sizeof(int));
            if (file < 0)
                file = received;
            else
                close(received);
        }
    }
}

// Receives exactly `size` bytes; with `file`, keeps a descriptor that comes with them.
Transfer receiveAll(int channel, char* data, std::size_t size, Deadline deadline, int* file) {
    return transferAll(channel, POLLIN, data, size, deadline, [channel, file](char* at, size_t n) {
        if (file == nullptr)
            return recv(channel, at, n, MSG_DONTWAIT);
        iovec bytes{at, n};
        alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int) * maxDescriptors)];
        msghdr message{};
        message.msg_iov = &bytes;
        message.msg_iovlen = 1;
        message.msg_control = space;
        message.msg_controllen = sizeof space;
        const ssize_t received = recvmsg(channel, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (received >= 0)
            keepFirstDescriptor(message, *file);
        return received;
    });
}

} // namespace

Transfer sendAll(int channel, const char* data, std::size_t size, Deadline deadline, int file) {
    // MSG_NOSIGNAL: a peer that is gone is an answer, not a reason to die of SIGPIPE.
    return transferAll(
        channel, POLLOUT, data, size, deadline, [channel, &file](const char* at, size_t n) {
            if (file < 0)
                return send(channel, at, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            iovec bytes{const_cast<char*>(at), n};
            alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
            msghdr message{};
            message.msg_iov = &bytes;
            message.msg_iovlen = 1;
            message.msg_control = space;
            message.msg_controllen = sizeof space;
            cmsghdr* control = CMSG_FIRSTHDR(&message);
            control->cmsg_level = SOL_SOCKET;
            control->cmsg_type = SCM_RIGHTS;
            control->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(control), &file, sizeof(int));
            const ssize_t sent = sendmsg(channel, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            // The descriptor went with the first byte that went.
            if (sent > 0)
                file = -1;
            return sent;
        });
}

Transfer receiveFrame(int channel, QByteArray& body, Deadline deadline, int* file) {
    char prefix[4];
    Transfer outcome = receiveAll(channel, prefix, sizeof prefix, deadline, file);
    if (outcome != Transfer::Done)
        return outcome;
    const std::uint32_t length = frameLength(prefix);
    if (length > maxFrameBytes)
        return Transfer::Closed;
    body.resize(static_cast<qsizetype>(length));
    return receiveAll(channel, body.data(), length, deadline, file);
}

} // namespace office::wire
