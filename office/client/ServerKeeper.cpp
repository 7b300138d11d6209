#include "office/client/ServerKeeper.h"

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

QString programEnding() {
    return QStringLiteral("the program is ending");
}

} // namespace

struct ServerKeeper::State {
    explicit State(Starter starter) : start(std::move(starter)) {}
    const Starter start;

    // Guards the lists. Held only for a moment, never while a server starts: ending every server
    // must not wait for a start, which spawns a process and sweeps the temporary folder.
    std::mutex mutex;
    // A server joined the waiting ones, a warm-up start ended, or every server is being ended.
    std::condition_variable changed;
    std::vector<std::weak_ptr<ServerProcess>> servers; // every server, to end them all at once
    std::vector<std::shared_ptr<ServerProcess>> waiting;
    int keepWaiting = 0;
    // Servers warmUp is still starting: a thread that asks meanwhile waits for one of them
    // instead of starting more servers than the warm-up count allows.
    int warming = 0;
    bool stopping = false;

    // Held from a server's start until it is listed, so that no reaper can ask whether a child is
    // a server in between. endAll never takes it.
    std::mutex startMutex;

    // The starter thread's work.
    std::mutex jobsMutex;
    std::condition_variable jobsChanged;
    std::deque<std::function<void()>> jobs;

    void runStarter() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(jobsMutex);
                jobsChanged.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    // Starts a server on the starter thread and waits for it.
    std::shared_ptr<ServerProcess> startOnStarter(const OfficeServerOptions& options,
                                                  QString& error) {
        // Shared with the job: the caller may wake and leave before the job has returned.
        auto task = std::make_shared<std::packaged_task<std::shared_ptr<ServerProcess>()>>(
            [this, &options, &error] { return start(options, error); });
        std::future<std::shared_ptr<ServerProcess>> started = task->get_future();
        {
            std::lock_guard lock(jobsMutex);
            jobs.emplace_back([task] { (*task)(); });
        }
        jobsChanged.notify_one();
        return started.get();
    }

    // Starts a server and lists it, unless the program is ending, before or during the start: a
    // server whose start endAll did not wait for is ended here. The caller does not hold `mutex`.
    std::shared_ptr<ServerProcess> startListed(const OfficeServerOptions& options, QString& error) {
        const std::lock_guard starting(startMutex);
        {
            const std::lock_guard lock(mutex);
            if (stopping) {
                error = programEnding();
                return nullptr;
            }
        }
        std::shared_ptr<ServerProcess> server = startOnStarter(options, error);
        if (!server)
            return nullptr;
        {
            const std::lock_guard lock(mutex);
            if (!stopping) {
                std::erase_if(servers, [](const auto& listed) { return listed.expired(); });
                servers.push_back(server);
                return server;
            }
        }
        server->terminate();
        error = programEnding();
        return nullptr;
    }
};

ServerKeeper& ServerKeeper::instance() {
    // Never destroyed: the starter thread waits on it until the process ends.
    static ServerKeeper* keeper = new ServerKeeper(&ServerProcess::start);
    return *keeper;
}

ServerKeeper::ServerKeeper(Starter start) : m_state(new State(std::move(start))) {
    std::thread([state = m_state] { state->runStarter(); }).detach();
}

bool ServerKeeper::usable(ServerProcess& server, const OfficeServerOptions& options) {
    return server.isRunning() && !server.isSpoiled() &&
           server.applicationsCreated() < options.documentsPerServer;
}

ServerLease ServerKeeper::lend(const OfficeServerOptions& options, QString& error, bool& started) {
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
            if (usable(*server, options))
                lent = std::move(server);
            else
                usedUp.push_back(std::move(server));
        }
    }
    for (const auto& server : usedUp)
        server->terminate();
    if (!lent) {
        started = true;
        lent = s.startListed(options, error);
    }
    if (!lent)
        return {};
    return ServerLease(*this, std::move(lent), options);
}

void ServerKeeper::takeBack(std::shared_ptr<ServerProcess> server,
                            const OfficeServerOptions& options) {
    if (!server)
        return;
    if (usable(*server, options)) {
        State& s = *m_state;
        std::lock_guard lock(s.mutex);
        if (!s.stopping && static_cast<int>(s.waiting.size()) < s.keepWaiting) {
            s.waiting.push_back(std::move(server));
            return;
        }
    }
    server->terminate();
}

void ServerKeeper::warmUp(const OfficeServerOptions& options, int count) {
    State& s = *m_state;
    int missing = 0;
    {
        const std::lock_guard lock(s.mutex);
        if (s.stopping)
            return;
        s.keepWaiting = count;
        std::erase_if(s.waiting, [](const auto& server) { return !server->isRunning(); });
        // Counted once: servers lent meanwhile are not made up for, or more would run than the
        // count allows.
        missing = std::max(0, count - static_cast<int>(s.waiting.size()) - s.warming);
        s.warming += missing;
    }
    while (missing > 0) {
        QString error;
        std::shared_ptr<ServerProcess> server = s.startListed(options, error);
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

int ServerKeeper::running() {
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    return static_cast<int>(
        std::count_if(s.servers.begin(), s.servers.end(), [](const auto& listed) {
            const std::shared_ptr<ServerProcess> server = listed.lock();
            return server && server->isRunning();
        }));
}

void ServerKeeper::endAll() {
    State& s = *m_state;
    std::vector<std::shared_ptr<ServerProcess>> running;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        for (const auto& listed : s.servers)
            if (auto server = listed.lock())
                running.push_back(std::move(server));
        s.servers.clear();
        s.waiting.clear();
        s.keepWaiting = 0;
    }
    s.changed.notify_all();
    // Every server dies before any is reaped: reaping one must not keep the next alive.
    for (const auto& server : running)
        server->kill();
    for (const auto& server : running)
        server->terminate();
}

void ServerKeeper::allow() {
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    s.stopping = false;
}

void ServerKeeper::reapChild(pid_t pid) {
    State& s = *m_state;
    const std::lock_guard starting(s.startMutex);
    const std::lock_guard lock(s.mutex);
    for (const auto& listed : s.servers)
        if (const auto server = listed.lock(); server && server->pid() == pid) {
            server->isRunning(); // collects it, keeping how it ended
            return;
        }
    waitpid(pid, nullptr, WNOHANG);
}

} // namespace office
