#include "OfficeServer.h"

#include "ServerObjectProxy.h"
#include "ServerProcess.h"
#include "SystemCalls.h"

#include <automation/ErrorInfo.h>
#include <automation/ProgIdRegistry.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace office {

using namespace automation;

namespace {

// Every server of every thread, so that one call can end them all, and the servers waiting
// for a thread.
struct ServerDirectory {
    std::mutex mutex;
    std::vector<std::weak_ptr<ServerProcess>> servers;
    std::vector<std::shared_ptr<ServerProcess>> waiting;
    int keepWaiting = 0;
    bool stopping = false;
};

ServerDirectory& directory() {
    static ServerDirectory instance;
    return instance;
}

// The calling thread's server. A thread that ends takes its server with it.
struct ThreadServer {
    std::shared_ptr<ServerProcess> server;
    ~ThreadServer() { end(); }
    void end() {
        if (server)
            server->terminate();
        server.reset();
    }
};

thread_local ThreadServer t_server;

struct ServerNotices {
    std::mutex mutex;
    QStringList said;
};

ServerNotices& serverNotices() {
    static ServerNotices instance;
    return instance;
}

void noteServerNotice(const QString& text) {
    ServerNotices& notices = serverNotices();
    std::lock_guard lock(notices.mutex);
    if (!notices.said.contains(text))
        notices.said << text;
}

// Leaves the reason why no Application could be made for the caller of CreateObject.
HRESULT cannotStart(HRESULT scode, const QString& description, int detail = 0) {
    ExcepInfo info;
    info.source = QStringLiteral("Tessaly Office");
    info.description = description;
    info.scode = scode;
    info.detail = detail;
    SetErrorInfo(std::move(info));
    return CO_E_SERVER_EXEC_FAILURE;
}

// Starts a server and lists it, unless the program is shutting down; the caller holds the
// directory's lock. Null, with `error` set, when none could be started.
std::shared_ptr<ServerProcess>
startListedLocked(ServerDirectory& d, const OfficeServerOptions& options, QString& error) {
    if (d.stopping) {
        error = QStringLiteral("the program is ending");
        return nullptr;
    }
    std::shared_ptr<ServerProcess> server = ServerProcess::start(options, error);
    if (!server)
        return nullptr;
    std::erase_if(d.servers, [](const auto& listed) { return listed.expired(); });
    d.servers.push_back(server);
    return server;
}

std::shared_ptr<ServerProcess> startListedServer(const OfficeServerOptions& options,
                                                 QString& error) {
    ServerDirectory& d = directory();
    std::lock_guard lock(d.mutex);
    return startListedLocked(d, options, error);
}

bool usable(const ServerProcess& server, const OfficeServerOptions& options) {
    return server.isRunning() && !server.isSpoiled() &&
           server.applicationsCreated() < options.documentsPerServer;
}

// A server that waits for a thread, if one is still usable.
std::shared_ptr<ServerProcess> takeWaitingServer(const OfficeServerOptions& options) {
    ServerDirectory& d = directory();
    std::lock_guard lock(d.mutex);
    while (!d.waiting.empty()) {
        std::shared_ptr<ServerProcess> server = std::move(d.waiting.back());
        d.waiting.pop_back();
        if (usable(*server, options))
            return server;
        server->terminate();
    }
    return nullptr;
}

void warmUp(const OfficeServerOptions& options, int count) {
    ServerDirectory& d = directory();
    std::lock_guard lock(d.mutex);
    if (d.stopping)
        return;
    d.keepWaiting = count;
    std::erase_if(d.waiting, [](const auto& server) { return !server->isRunning(); });
    while (static_cast<int>(d.waiting.size()) < count) {
        QString error;
        std::shared_ptr<ServerProcess> server = startListedLocked(d, options, error);
        if (!server)
            return; // the first document will say why
        d.waiting.push_back(std::move(server));
    }
}

void releaseThread(const OfficeServerOptions& options) {
    std::shared_ptr<ServerProcess> server = std::move(t_server.server);
    t_server.server.reset();
    if (!server)
        return;
    if (usable(*server, options)) {
        ServerDirectory& d = directory();
        std::lock_guard lock(d.mutex);
        if (!d.stopping && static_cast<int>(d.waiting.size()) < d.keepWaiting) {
            d.waiting.push_back(std::move(server));
            return;
        }
    }
    server->terminate();
}

HRESULT createApplication(const OfficeServerOptions& options, DispatchPtr& object) {
    std::shared_ptr<ServerProcess>& server = t_server.server;
    if (server && !usable(*server, options))
        t_server.end();
    if (!server)
        server = takeWaitingServer(options);
    if (!server) {
        QString error;
        server = startListedServer(options, error);
        if (!server)
            return cannotStart(CO_E_SERVER_EXEC_FAILURE, error);
    }

    // The first request also waits for LibreOffice to start: a server that cannot start it
    // answers with the reason.
    wire::Request request;
    request.kind = wire::RequestKind::CreateApplication;
    wire::Reply reply;
    const HRESULT hr = server->call(request, reply, options.startTimeout);
    if (FAILED(hr) || FAILED(reply.hr) || reply.objectId == 0) {
        const int ended = server->endSignal();
        t_server.end();
        if (hr == RPC_E_TIMEOUT) {
            const int seconds = static_cast<int>(
                std::chrono::duration_cast<std::chrono::seconds>(options.startTimeout).count());
            return cannotStart(RPC_E_TIMEOUT,
                               QStringLiteral("LibreOffice did not start within %1 s").arg(seconds),
                               seconds);
        }
        if (FAILED(hr))
            return cannotStart(
                RPC_E_DISCONNECTED,
                ended != 0 ? QStringLiteral("the office server stopped (%1)").arg(signalName(ended))
                           : QStringLiteral("the office server stopped"),
                ended);
        return cannotStart(CO_E_SERVER_EXEC_FAILURE,
                           reply.description.isEmpty()
                               ? QStringLiteral("the office server could not start LibreOffice")
                               : reply.description);
    }
    // A successful start's description is what the server says of its protection.
    if (!reply.description.isEmpty())
        noteServerNotice(reply.description);
    server->countApplication();
    object = DispatchPtr(new ServerObjectProxy(server, reply.objectId));
    return S_OK;
}

} // namespace

void registerOfficeServer(OfficeServerOptions options) {
    {
        ServerDirectory& d = directory();
        std::lock_guard lock(d.mutex);
        d.stopping = false;
    }
    ServerLifetime lifetime;
    lifetime.warmUp = [options](int count) { warmUp(options, count); };
    lifetime.releaseThread = [options] { releaseThread(options); };
    lifetime.endAll = shutdownAllOfficeServers;
    RegisterProgId(
        QStringLiteral("Word.Application"),
        [options](DispatchPtr& object) { return createApplication(options, object); },
        std::move(lifetime));
}

QStringList officeServerNotices() {
    ServerNotices& notices = serverNotices();
    std::lock_guard lock(notices.mutex);
    return notices.said;
}

void endThreadOfficeServer() {
    t_server.end();
}

void shutdownAllOfficeServers() {
    std::vector<std::shared_ptr<ServerProcess>> running;
    {
        ServerDirectory& d = directory();
        std::lock_guard lock(d.mutex);
        d.stopping = true;
        for (const auto& listed : d.servers)
            if (auto server = listed.lock())
                running.push_back(std::move(server));
        d.servers.clear();
        d.waiting.clear();
        d.keepWaiting = 0;
    }
    for (const auto& server : running)
        server->terminate();
}

long threadOfficeServerPid() {
    return t_server.server ? t_server.server->pid() : 0;
}

} // namespace office
