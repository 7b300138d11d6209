#include "ServerKeeper.h"

#include "ServerProcess.h"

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

struct ServerKeeper::State {
    // Guards the lists. Held while a server starts, so that its process is listed before any
    // reaper can ask whether a child is a server.
    std::mutex mutex;
    std::vector<std::weak_ptr<ServerProcess>> servers; // every server, to end them all at once
    std::vector<std::shared_ptr<ServerProcess>> waiting;
    int keepWaiting = 0;
    bool stopping = false;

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
            [&options, &error] { return ServerProcess::start(options, error); });
        std::future<std::shared_ptr<ServerProcess>> started = task->get_future();
        {
            std::lock_guard lock(jobsMutex);
            jobs.emplace_back([task] { (*task)(); });
        }
        jobsChanged.notify_one();
        return started.get();
    }

    // Starts a server and lists it, unless the program is ending; the caller holds `mutex`.
    std::shared_ptr<ServerProcess> startListedLocked(const OfficeServerOptions& options,
                                                     QString& error) {
        if (stopping) {
            error = QStringLiteral("the program is ending");
            return nullptr;
        }
        std::shared_ptr<ServerProcess> server = startOnStarter(options, error);
        if (!server)
            return nullptr;
        std::erase_if(servers, [](const auto& listed) { return listed.expired(); });
        servers.push_back(server);
        return server;
    }
};

ServerKeeper& ServerKeeper::instance() {
    // Never destroyed: the starter thread waits on it until the process ends.
    static ServerKeeper* keeper = new ServerKeeper;
    return *keeper;
}

ServerKeeper::ServerKeeper() : m_state(new State) {
    std::thread([state = m_state] { state->runStarter(); }).detach();
}

bool ServerKeeper::usable(ServerProcess& server, const OfficeServerOptions& options) {
    return server.isRunning() && !server.isSpoiled() &&
           server.applicationsCreated() < options.documentsPerServer;
}

std::shared_ptr<ServerProcess> ServerKeeper::lend(const OfficeServerOptions& options,
                                                  QString& error, bool& started) {
    started = false;
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    while (!s.waiting.empty()) {
        std::shared_ptr<ServerProcess> server = std::move(s.waiting.back());
        s.waiting.pop_back();
        if (usable(*server, options))
            return server;
        server->terminate();
    }
    started = true;
    return s.startListedLocked(options, error);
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
    std::lock_guard lock(s.mutex);
    if (s.stopping)
        return;
    s.keepWaiting = count;
    std::erase_if(s.waiting, [](const auto& server) { return !server->isRunning(); });
    while (static_cast<int>(s.waiting.size()) < count) {
        QString error;
        std::shared_ptr<ServerProcess> server = s.startListedLocked(options, error);
        if (!server)
            return; // the first document will say why
        s.waiting.push_back(std::move(server));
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
    std::vector<std::shared_ptr<ServerProcess>> running;
    {
        State& s = *m_state;
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        for (const auto& listed : s.servers)
            if (auto server = listed.lock())
                running.push_back(std::move(server));
        s.servers.clear();
        s.waiting.clear();
        s.keepWaiting = 0;
    }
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
    std::lock_guard lock(s.mutex);
    for (const auto& listed : s.servers)
        if (const auto server = listed.lock(); server && server->pid() == pid) {
            server->isRunning(); // collects it, keeping how it ended
            return;
        }
    waitpid(pid, nullptr, WNOHANG);
}

} // namespace office
