#include "office/client/OfficeServer.h"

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

// Leaves the reason why no Application could be made for the caller of CreateObject: the code
// for the automation layer's callers, the reason itself for the user.
HRESULT cannotStart(HRESULT scode, FailureReason reason) {
    ExcepInfo info;
    info.source = QStringLiteral("Tessaly Office");
    info.description = reason.whyInEnglish();
    info.scode = scode;
    info.detail = reason.number;
    info.failure = std::move(reason);
    SetErrorInfo(std::move(info));
    return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT cannotStart(HRESULT scode, FailureCause cause, int number = 0) {
    FailureReason reason = FailureReason::because(FailureKind::CannotStartServer, cause);
    reason.number = number;
    return cannotStart(scode, std::move(reason));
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
        cannotStart(RPC_E_TIMEOUT, FailureCause::OfficeStartTimedOut, seconds);
        return RPC_E_TIMEOUT;
    }
    if (FAILED(hr)) {
        cannotStart(RPC_E_DISCONNECTED, FailureCause::ServerEndedWhileStarting, server.endSignal());
        return RPC_E_DISCONNECTED;
    }
    // The server's own reason, as it made it; a server that gave none could not start
    // LibreOffice and says nothing more.
    if (reply.failure.isFailure())
        cannotStart(CO_E_SERVER_EXEC_FAILURE, reply.failure);
    else
        cannotStart(CO_E_SERVER_EXEC_FAILURE, FailureCause::OfficeNotStarted);
    return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT createApplication(ServerKeeper& keeper, DispatchPtr& object) {
    ServerLease server;
    std::int32_t objectId = 0;
    // A server that waited may end between the check and the request (killed from outside,
    // out of memory): it is replaced once, and the document does not pay for it. A server
    // started for this document that fails says why.
    for (bool retried = false;; retried = true) {
        bool started = false;
        Result<ServerLease> lent = keeper.lend(started);
        if (!lent)
            return cannotStart(CO_E_SERVER_EXEC_FAILURE, std::move(lent.error()));
        server = std::move(*lent);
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
