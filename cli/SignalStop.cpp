#include "cli/SignalStop.h"

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>

namespace {

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&set, signal);
    return set;
}

void raiseEvent(int fd) {
    const std::uint64_t one = 1;
    // An eventfd's counter cannot overflow from a handful of writes, and a failed write would
    // only leave the reader waiting for the stop flag it checks anyway.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

[[noreturn]] void cannotWatchSignals(const char* step) {
    std::fprintf(stderr, "tessaly-convert: cannot watch for signals (%s): %s\n", step,
                 std::strerror(errno));
    std::exit(1);
}

} // namespace

SignalStop::SignalStop(std::atomic<bool>& stop, std::function<void()> onFirst)
    : m_stop(stop), m_onFirst(std::move(onFirst)) {
    const sigset_t set = handledSignals();
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
        errno = error;
        cannotWatchSignals("pthread_sigmask");
    }
    m_signals.reset(::signalfd(-1, &set, SFD_CLOEXEC));
    if (!m_signals.isOpen())
        cannotWatchSignals("signalfd");
    m_quit.reset(::eventfd(0, EFD_CLOEXEC));
    m_stopped.reset(::eventfd(0, EFD_CLOEXEC));
    if (!m_quit.isOpen() || !m_stopped.isOpen())
        cannotWatchSignals("eventfd");
    m_thread = std::thread([this] { waitForSignals(); });
}

SignalStop::~SignalStop() {
    raiseEvent(m_quit.get());
    m_thread.join();
    if (m_onFirstThread.joinable())
        m_onFirstThread.join();
}

void SignalStop::waitForSignals() {
    for (;;) {
        pollfd watched[] = {{m_signals.get(), POLLIN, 0}, {m_quit.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "tessaly-convert: signals are no longer watched: %s\n",
                         std::strerror(errno));
            return;
        }
        if (watched[1].revents != 0)
            return;
        signalfd_siginfo info{};
        const ssize_t got = ::read(m_signals.get(), &info, sizeof info);
        if (got != static_cast<ssize_t>(sizeof info))
            continue;
        const int received = static_cast<int>(info.ssi_signo);
        if (m_signal.load() != 0)
            std::_Exit(128 + received); // the servers die with this process
        {
            // Whoever sees the signal set waits in dieOfSignal until the first one's work is done.
            const std::lock_guard lock(m_windingUp);
            m_onFirstDone = false;
            m_signal = received;
        }
        m_stop = true;
        raiseEvent(m_stopped.get());
        // On a thread of its own: ending the servers may wait (for a server being started),
        // and meanwhile this thread must see a second signal.
        m_onFirstThread = std::thread([this] {
            if (m_onFirst)
                m_onFirst();
            {
                const std::lock_guard lock(m_windingUp);
                m_onFirstDone = true;
            }
            m_woundUp.notify_all();
        });
    }
}

void SignalStop::dieOfSignal() {
    // The first signal's work (ending the servers, removing their folders) must be done: the
    // batch may have noticed the stop before it was.
    {
        std::unique_lock lock(m_windingUp);
        m_woundUp.wait(lock, [this] { return m_onFirstDone; });
    }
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
