#pragma once

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <optional>

// Whole-buffer transfers on the program's channel to tessaly-office (a stream socket). The
// program waits with a deadline, so that a silent server cannot hold it; the server waits for
// its program as long as it takes.
namespace office::wire {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

enum class Transfer { Done, Closed, TimedOut };

// `file`, when not -1, travels with the first byte as an SCM_RIGHTS message: the receiver gets a
// descriptor of its own for the same open file.
Transfer sendAll(int channel, const char* data, std::size_t size, Deadline deadline, int file = -1);
// Receives one frame (a length prefix and its body) into `body`. A frame longer than any peer
// may send ends the connection (Closed). With `file`, the descriptor that comes with the bytes
// (close-on-exec) is kept there; one already there is kept and later ones are closed.
Transfer receiveFrame(int channel, QByteArray& body, Deadline deadline, int* file = nullptr);

} // namespace office::wire
