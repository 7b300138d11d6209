#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// Ends a batch promptly on SIGINT, SIGTERM or SIGHUP. The signals are taken by a thread of their
// own instead of a handler, so that the first one can do real work at once: set the stop flag
// and run `onFirst` (which kills the office servers, so that a call waiting on one fails at
// once). A second signal ends the process at once. Construct it before any other thread starts,
// so that every thread inherits the blocked signals.
class SignalStop {
public:
    SignalStop(std::atomic<bool>& stop, std::function<void()> onFirst);
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // The signal that stopped the batch, or 0.
    int signal() const { return m_signal; }

    // Ends the process as the signal would have, so that the caller sees the usual status
    // (128 + the signal's number in a shell). Call it when the batch has been wound up.
    [[noreturn]] void dieOfSignal();

private:
    void waitForSignals();

    std::atomic<bool>& m_stop;
    std::function<void()> m_onFirst;
    std::atomic<int> m_signal{0};
    std::mutex m_onFirstRunning; // held while onFirst runs
    std::thread m_thread;
};
