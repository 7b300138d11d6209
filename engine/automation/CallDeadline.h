#pragma once

#include <chrono>
#include <optional>

// A time by which every call of the calling thread must have been answered, whatever each call's
// own limit: one document's calls together get its time, not each of them. A server that does
// not answer by then fails the call with RPC_E_TIMEOUT, detail = the whole budget in seconds.
namespace automation {

using CallClock = std::chrono::steady_clock;

struct CallDeadline {
    CallClock::time_point at;
    std::chrono::seconds budget; // for messages: the time the deadline gave
};

// Sets the calling thread's deadline for as long as it lives, and restores the one before.
class ScopedCallDeadline {
public:
    explicit ScopedCallDeadline(std::optional<CallDeadline> deadline);
    ~ScopedCallDeadline();
    ScopedCallDeadline(const ScopedCallDeadline&) = delete;
    ScopedCallDeadline& operator=(const ScopedCallDeadline&) = delete;

private:
    std::optional<CallDeadline> m_before;
};

// The calling thread's deadline, if any.
std::optional<CallDeadline> ThreadCallDeadline();

} // namespace automation
