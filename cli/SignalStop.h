#pragma once

#include "common/SystemCalls.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Ends a batch promptly on SIGINT, SIGTERM, SIGHUP, SIGUSR1 or SIGUSR2 (schedulers send the last
// two as a warning before a time limit). The signals are read by a thread of their own through a
// signal descriptor instead of a handler, so that the first one can do real work at once: set the
// stop flag, make `stoppedFd` readable and run `onFirst` on a thread of its own (it kills the
// office servers, so that a call waiting on one fails at once). A second signal ends the process
// at once, whatever onFirst is still waiting for. The thread is
// woken to end through a descriptor of its own, not a signal, so no signal sent from outside can
// end it. Construct it before any other thread starts, so that every thread inherits the blocked
// signals.
class SignalStop {
public:
    SignalStop(std::atomic<bool>& stop, std::function<void()> onFirst);
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // The signal that stopped the batch, or 0.
    int signal() const { return m_signal; }

    // Readable once the batch is to stop: what waits on other descriptors (a list read from a
    // pipe) waits on this one too.
    int stoppedFd() const { return m_stopped.get(); }

    // Ends the process as the signal would have, so that the caller sees the usual status
    // (128 + the signal's number in a shell). Call it when the batch has been wound up.
    [[noreturn]] void dieOfSignal();

private:
    void waitForSignals();

    std::atomic<bool>& m_stop;
    std::function<void()> m_onFirst;
    std::atomic<int> m_signal{0};
    std::mutex m_windingUp;
    std::condition_variable m_woundUp;
    bool m_onFirstDone = true; // false from the first signal until onFirst has returned
    std::thread m_onFirstThread;
    FileDescriptor m_signals; // the signal descriptor
    FileDescriptor m_quit;    // wakes the thread when the program ends normally
    FileDescriptor m_stopped; // see stoppedFd
    std::thread m_thread;
};
