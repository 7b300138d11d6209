#include "office/client/ServerKeeper.h"

#include "office/client/ServerLease.h"
#include "office/client/ServerProcess.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace office {

namespace {

tl::unexpected<FailureReason> programEnding() {
    return Failed(
        FailureReason::because(FailureKind::CannotStartServer, FailureCause::ProgramEnding));
}

} // namespace

struct ServerKeeper::State : std::enable_shared_from_this<ServerKeeper::State> {
    State(OfficeServerOptions serverOptions, Starter startServer)
        : options(std::move(serverOptions)), start(std::move(startServer)) {}
    const OfficeServerOptions options;
    const Starter start;

    // Guards the lists. Held only for a moment, never while a server starts: ending every server
    // must not wait for a start, which spawns a process and sweeps the temporary folder.
    std::mutex mutex;
    // A server joined the waiting ones, a warm-up start ended, or every server is being ended.
    std::condition_variable changed;
    std::vector<std::weak_ptr<ServerProcess>> servers; // every server, to end them all at once
    std::vector<std::shared_ptr<ServerProcess>> waiting;
    int keepWaiting = 1;
    // Servers warmUp is still starting: a thread that asks meanwhile waits for one of them
    // instead of starting more servers than the warm-up count allows.
    int warming = 0;
    bool stopping = false;
    // What fails no document but is said: its own lock, since a server may be ended, and say
    // that its folder stayed, while the lists are held.
    std::mutex noticesMutex;
    QStringList notices;

    void noteNotice(const QString& text) {
        std::lock_guard lock(noticesMutex);
        if (!notices.contains(text))
            notices << text;
    }

    // Held from a server's start until it is listed, so that no reaper can ask whether a child is
    // a server in between. endAll never takes it.
    std::mutex startMutex;

    // The starter thread and its work. The thread starts with the first server and ends with
    // the keeper, once the starts asked for before have run.
    std::mutex jobsMutex;
    std::condition_variable jobsChanged;
    std::deque<std::function<void()>> jobs;
    bool quit = false;
    std::thread starter;

    void runStarter() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(jobsMutex);
                jobsChanged.wait(lock, [this] { return !jobs.empty() || quit; });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    void endStarter() {
        {
            std::lock_guard lock(jobsMutex);
            quit = true;
        }
        jobsChanged.notify_all();
        if (starter.joinable())
            starter.join();
    }

    // Whether `server` can take another document: it runs (checked with the kernel, not
    // remembered), no call failed on it and it has not served its quota.
    bool usable(ServerProcess& server) const {
        return server.isRunning() && !server.isSpoiled() &&
               server.applicationsCreated() < options.documentsPerServer;
    }

    // Starts a server on the starter thread and waits for it.
    Result<std::shared_ptr<ServerProcess>> startOnStarter() {
        // Shared with the job: the caller may wake and leave before the job has returned.
        auto task = std::make_shared<std::packaged_task<Result<std::shared_ptr<ServerProcess>>()>>(
            [this] { return start(options); });
        std::future<Result<std::shared_ptr<ServerProcess>>> started = task->get_future();
        {
            std::lock_guard lock(jobsMutex);
            if (quit)
                return programEnding();
            if (!starter.joinable())
                starter = std::thread([this] { runStarter(); });
            jobs.emplace_back([task] { (*task)(); });
        }
        jobsChanged.notify_one();
        return started.get();
    }

    // Starts a server and lists it, unless the program is ending, before or during the start: a
    // server whose start endAll did not wait for is ended here. The caller does not hold `mutex`.
    Result<std::shared_ptr<ServerProcess>> startListed() {
        const std::lock_guard starting(startMutex);
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                return programEnding();
        }
        Result<std::shared_ptr<ServerProcess>> started = startOnStarter();
        if (!started)
            return started;
        const std::shared_ptr<ServerProcess> server = std::move(*started);
        // A private folder that stays behind when the server ends is said with the notices.
        server->setFolderLeftNotice([kept = weak_from_this()](const FailureReason& left) {
            if (const std::shared_ptr<State> state = kept.lock())
                state->noteNotice(left.english() +
                                  QStringLiteral(" (it may hold a copy of a document)"));
        });
        {
            const std::lock_guard lock(mutex);
            if (!stopping) {
                std::erase_if(servers, [](const auto& listed) { return listed.expired(); });
                servers.push_back(server);
                return server;
            }
        }
        server->terminate();
        return programEnding();
    }

    // A lease is done with `server`: it waits for the next user while fewer than the warm-up
    // count wait, or ends.
    void takeBack(std::shared_ptr<ServerProcess> server) {
        if (usable(*server)) {
            std::lock_guard lock(mutex);
            if (!stopping && static_cast<int>(waiting.size()) < keepWaiting) {
                waiting.push_back(std::move(server));
                changed.notify_all();
                return;
            }
        }
        server->terminate();
    }

    void endAll() {
        std::vector<std::shared_ptr<ServerProcess>> running;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (const auto& listed : servers)
                if (auto server = listed.lock())
                    running.push_back(std::move(server));
            servers.clear();
            waiting.clear();
            keepWaiting = 0;
        }
        changed.notify_all();
        // Every server dies before any is reaped: reaping one must not keep the next alive.
        for (const auto& server : running)
            server->kill();
        for (const auto& server : running)
            server->terminate();
    }

    void reapChild(pid_t pid) {
        const std::lock_guard starting(startMutex);
        const std::lock_guard lock(mutex);
        for (const auto& listed : servers)
            if (const auto server = listed.lock(); server && server->pid() == pid) {
                server->isRunning(); // collects it, keeping how it ended
                return;
            }
        waitpid(pid, nullptr, WNOHANG);
    }
};

ServerKeeper::ServerKeeper(OfficeServerOptions options, Starter start)
    : m_state(std::make_shared<State>(std::move(options),
                                      start ? std::move(start) : Starter(&ServerProcess::start))) {}

ServerKeeper::~ServerKeeper() {
    m_state->endAll();
    m_state->endStarter();
}

const OfficeServerOptions& ServerKeeper::options() const {
    return m_state->options;
}

Result<ServerLease> ServerKeeper::lend(bool& started) {
    started = false;
    State& s = *m_state;
    std::shared_ptr<ServerProcess> lent;
    std::vector<std::shared_ptr<ServerProcess>> usedUp; // ended once the lists are let go
    {
        std::unique_lock lock(s.mutex);
        while (!lent) {
            s.changed.wait(lock,
                           [&s] { return !s.waiting.empty() || s.warming == 0 || s.stopping; });
            if (s.waiting.empty())
                break;
            std::shared_ptr<ServerProcess> server = std::move(s.waiting.back());
            s.waiting.pop_back();
            if (s.usable(*server))
                lent = std::move(server);
            else
                usedUp.push_back(std::move(server));
        }
    }
    for (const auto& server : usedUp)
        server->terminate();
    if (!lent) {
        started = true;
        Result<std::shared_ptr<ServerProcess>> fresh = s.startListed();
        if (!fresh)
            return Failed(std::move(fresh.error()));
        lent = std::move(*fresh);
    }
    return ServerLease(m_state, std::move(lent));
}

void ServerKeeper::warmUp(int count) {
    State& s = *m_state;
    int missing = 0;
    std::vector<std::shared_ptr<ServerProcess>> beyond; // ended once the lists are let go
    {
        const std::lock_guard lock(s.mutex);
        if (s.stopping)
            return;
        s.keepWaiting = count;
        std::erase_if(s.waiting, [](const auto& server) { return !server->isRunning(); });
        while (static_cast<int>(s.waiting.size()) > count) {
            beyond.push_back(std::move(s.waiting.back()));
            s.waiting.pop_back();
        }
        // Counted once: servers lent meanwhile are not made up for, or more would run than the
        // count allows.
        missing = std::max(0, count - static_cast<int>(s.waiting.size()) - s.warming);
        s.warming += missing;
    }
    for (const auto& server : beyond)
        server->terminate();
    while (missing > 0) {
        const std::shared_ptr<ServerProcess> server = s.startListed().value_or(nullptr);
        bool kept = false;
        {
            const std::lock_guard lock(s.mutex);
            --missing;
            --s.warming;
            kept = server && !s.stopping;
            if (kept) {
                s.waiting.push_back(server);
            } else {
                // The rest would fail alike; the first document will say why.
                s.warming -= missing;
                missing = 0;
            }
        }
        s.changed.notify_all();
        if (!kept && server)
            server->terminate();
    }
}

QList<long> ServerKeeper::runningPids() {
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    QList<long> pids;
    for (const auto& listed : s.servers)
        if (const std::shared_ptr<ServerProcess> server = listed.lock();
            server && server->isRunning())
            pids << server->pid();
    return pids;
}

int ServerKeeper::running() {
    return static_cast<int>(runningPids().size());
}

void ServerKeeper::endAll() {
    m_state->endAll();
}

QStringList ServerKeeper::notices() const {
    std::lock_guard lock(m_state->noticesMutex);
    return m_state->notices;
}

void ServerKeeper::noteNotice(const QString& text) {
    m_state->noteNotice(text);
}

std::function<void(pid_t)> ServerKeeper::childReaper() const {
    return [state = m_state](pid_t pid) { state->reapChild(pid); };
}

void ServerLease::giveBack() {
    if (m_server && m_keeper)
        m_keeper->takeBack(std::move(m_server));
    m_server.reset();
    m_keeper.reset();
}

} // namespace office
