#include "office/client/OfficeServer.h"

#include "common/SystemCalls.h"
#include "engine/automation/ErrorInfo.h"
#include "engine/automation/ProgIdRegistry.h"
#include "office/client/ServerKeeper.h"
#include "office/client/ServerLease.h"
#include "office/client/ServerObjectProxy.h"
#include "office/client/ServerProcess.h"

#include <memory>

namespace office {

using namespace automation;

namespace {

// The calling thread's lease, kept from one document to the next. A thread that ends gives its
// server back to the keeper with it.
thread_local ServerLease t_lease;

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

void releaseThread() {
    t_lease.giveBack();
}

// Asks LibreOffice in `server` for a new Application: the first request also waits for it to
// start, and a server that cannot start it answers with the reason. S_OK, or the reason's code
// with the reason left for the caller of CreateObject.
HRESULT requestApplication(ServerProcess& server, const OfficeServerOptions& options,
                           std::int32_t& objectId) {
    wire::Request request;
    request.kind = wire::RequestKind::CreateApplication;
    wire::Reply reply;
    const HRESULT hr = server.call(request, reply, options.startTimeout);
    if (SUCCEEDED(hr) && SUCCEEDED(reply.hr) && reply.objectId != 0) {
        // A successful start's description is what the server says of its protection.
        if (!reply.description.isEmpty())
            noteServerNotice(reply.description);
        objectId = reply.objectId;
        return S_OK;
    }
    if (hr == RPC_E_TIMEOUT) {
        const int seconds = static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(options.startTimeout).count());
        cannotStart(RPC_E_TIMEOUT,
                    QStringLiteral("LibreOffice did not start within %1 s").arg(seconds), seconds);
        return RPC_E_TIMEOUT;
    }
    if (FAILED(hr)) {
        const int ended = server.endSignal();
        cannotStart(RPC_E_DISCONNECTED,
                    ended != 0
                        ? QStringLiteral("the office server stopped (%1)").arg(signalName(ended))
                        : QStringLiteral("the office server stopped"),
                    ended);
        return RPC_E_DISCONNECTED;
    }
    cannotStart(CO_E_SERVER_EXEC_FAILURE,
                reply.description.isEmpty()
                    ? QStringLiteral("the office server could not start LibreOffice")
                    : reply.description);
    return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT createApplication(const OfficeServerOptions& options, DispatchPtr& object) {
    ServerKeeper& keeper = ServerKeeper::instance();
    ServerLease& server = t_lease;
    std::int32_t objectId = 0;
    // A server that waited may end between the check and the request (killed from outside,
    // out of memory): it is replaced once, and the document does not pay for it. A server
    // started for this document that fails says why.
    for (bool retried = false;; retried = true) {
        if (server && !keeper.usable(*server, options))
            server.giveBackSpoiled();
        bool started = false;
        if (!server) {
            QString error;
            server = keeper.lend(options, error, started);
            if (!server)
                return cannotStart(CO_E_SERVER_EXEC_FAILURE, error);
        }
        const HRESULT scode = requestApplication(*server, options, objectId);
        if (SUCCEEDED(scode))
            break;
        server.giveBackSpoiled();
        if (scode != RPC_E_DISCONNECTED || started || retried)
            return CO_E_SERVER_EXEC_FAILURE;
    }
    server->countApplication();
    object = DispatchPtr(new ServerObjectProxy(server.server(), objectId));
    return S_OK;
}

} // namespace

void registerOfficeServer(OfficeServerOptions options) {
    ServerKeeper::instance().allow();
    ServerLifetime lifetime;
    lifetime.warmUp = [options](int count) { ServerKeeper::instance().warmUp(options, count); };
    lifetime.releaseThread = releaseThread;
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

int runningOfficeServers() {
    return ServerKeeper::instance().running();
}

void endThreadOfficeServer() {
    t_lease.giveBackSpoiled();
}

void shutdownAllOfficeServers() {
    ServerKeeper::instance().endAll();
}

void reapChildProcess(pid_t pid) {
    ServerKeeper::instance().reapChild(pid);
}

long threadOfficeServerPid() {
    return t_lease ? t_lease->pid() : 0;
}

} // namespace office
