#include "SignalStop.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace {

// Wakes the signal thread when the program ends normally.
constexpr int kQuit = SIGUSR2;

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, kQuit})
        sigaddset(&set, signal);
    return set;
}

} // namespace

SignalStop::SignalStop(std::atomic<bool>& stop, std::function<void()> onFirst)
    : m_stop(stop), m_onFirst(std::move(onFirst)) {
    const sigset_t set = handledSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_thread = std::thread([this] { waitForSignals(); });
}

SignalStop::~SignalStop() {
    pthread_kill(m_thread.native_handle(), kQuit);
    m_thread.join();
}

void SignalStop::waitForSignals() {
    const sigset_t set = handledSignals();
    for (;;) {
        int received = 0;
        if (sigwait(&set, &received) != 0 || received == kQuit)
            return;
        // Whoever sees the signal set finds the lock taken until the first one's work is done.
        const std::lock_guard windingUp(m_onFirstRunning);
        if (m_signal.exchange(received) != 0)
            std::_Exit(128 + received); // the servers die with this process
        m_stop = true;
        if (m_onFirst)
            m_onFirst();
    }
}

void SignalStop::dieOfSignal() {
    // The first signal's work (ending the servers, removing their folders) must be done: the
    // batch may have noticed the stop before it was.
    { const std::lock_guard wait(m_onFirstRunning); }
    const int signal = m_signal.load();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}
