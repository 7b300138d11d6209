#include "OfficeServer.h"

#include "ServerObjectProxy.h"
#include "ServerProcess.h"

#include <automation/ProgIdRegistry.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace office {

using namespace automation;

namespace {

// Every server of every thread, so that one call can end them all.
struct ServerDirectory {
    std::mutex mutex;
    std::vector<std::weak_ptr<ServerProcess>> servers;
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

// Starts a server and lists it, unless the program is shutting down.
std::shared_ptr<ServerProcess> startListedServer(const OfficeServerOptions& options) {
    ServerDirectory& d = directory();
    std::lock_guard lock(d.mutex);
    if (d.stopping)
        return nullptr;
    QString error;
    std::shared_ptr<ServerProcess> server = ServerProcess::start(options, error);
    if (!server)
        return nullptr;
    std::erase_if(d.servers, [](const auto& listed) { return listed.expired(); });
    d.servers.push_back(server);
    return server;
}

HRESULT createApplication(const OfficeServerOptions& options, DispatchPtr& object) {
    std::shared_ptr<ServerProcess>& server = t_server.server;
    if (server && (!server->isRunning() || server->isSpoiled() ||
                   server->applicationsCreated() >= options.documentsPerServer))
        t_server.end();
    if (!server)
        server = startListedServer(options);
    if (!server)
        return CO_E_SERVER_EXEC_FAILURE;

    wire::Request request;
    request.kind = wire::RequestKind::CreateApplication;
    wire::Reply reply;
    HRESULT hr = server->call(request, reply, options.startTimeout);
    if (SUCCEEDED(hr))
        hr = reply.hr;
    if (FAILED(hr) || reply.objectId == 0) {
        t_server.end();
        return CO_E_SERVER_EXEC_FAILURE;
    }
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
    RegisterProgId(QStringLiteral("Word.Application"),
                   [options](DispatchPtr& object) { return createApplication(options, object); });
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
    }
    for (const auto& server : running)
        server->terminate();
}

long threadOfficeServerPid() {
    return t_server.server ? t_server.server->pid() : 0;
}

} // namespace office
