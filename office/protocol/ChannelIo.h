#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

// Whole-buffer transfers on the program's channel to tessaly-office (a stream socket). The
// program waits with a deadline, so that a silent server cannot hold it; the server waits for
// its program as long as it takes.
namespace office::wire {

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

enum class Transfer { Done, Closed, TimedOut };

Transfer sendAll(int channel, const char* data, std::size_t size, Deadline deadline);
Transfer receiveAll(int channel, char* data, std::size_t size, Deadline deadline);

} // namespace office::wire
