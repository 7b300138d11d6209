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

// Asks LibreOffice in `server` for a new Application: the first request also waits for it to
// start, and a server that cannot start it answers with the reason. S_OK, or the reason's code
// with the reason left for the caller of CreateObject.
HRESULT requestApplication(ServerKeeper& keeper, ServerProcess& server, std::int32_t& objectId) {
    const OfficeServerOptions& options = keeper.options();
    wire::Request request;
    request.kind = wire::RequestKind::CreateApplication;
    wire::Reply reply;
    const HRESULT hr = server.call(request, reply, options.startTimeout);
    if (SUCCEEDED(hr) && SUCCEEDED(reply.hr) && reply.objectId != 0) {
        // A successful start's description is what the server says of its protection.
        if (!reply.description.isEmpty())
            keeper.noteNotice(reply.description);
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

HRESULT createApplication(ServerKeeper& keeper, DispatchPtr& object) {
    ServerLease server;
    std::int32_t objectId = 0;
    // A server that waited may end between the check and the request (killed from outside,
    // out of memory): it is replaced once, and the document does not pay for it. A server
    // started for this document that fails says why.
    for (bool retried = false;; retried = true) {
        QString error;
        bool started = false;
        server = keeper.lend(error, started);
        if (!server)
            return cannotStart(CO_E_SERVER_EXEC_FAILURE, error);
        const HRESULT scode = requestApplication(keeper, *server, objectId);
        if (SUCCEEDED(scode))
            break;
        server.giveBackSpoiled();
        if (scode != RPC_E_DISCONNECTED || started || retried)
            return CO_E_SERVER_EXEC_FAILURE;
    }
    server->countApplication();
    object = DispatchPtr(
        new ServerObjectProxy(std::make_shared<ServerLease>(std::move(server)), objectId));
    return S_OK;
}

} // namespace

void registerOfficeServer(ServerKeeper& servers) {
    RegisterProgId(QStringLiteral("Word.Application"),
                   [&servers](DispatchPtr& object) { return createApplication(servers, object); });
}

} // namespace office
