#include "ServerObjectProxy.h"

#include "ServerProcess.h"

namespace office {

using namespace automation;

ServerObjectProxy::ServerObjectProxy(std::shared_ptr<ServerProcess> server, std::int32_t objectId)
    : m_server(std::move(server)), m_objectId(objectId) {}

ServerObjectProxy::~ServerObjectProxy() {
    m_server->release(m_objectId);
}

HRESULT ServerObjectProxy::Invoke(DISPID dispId, std::uint16_t kind,
                                  std::span<Variant> argsLastFirst, Variant* result,
                                  ExcepInfo* excepInfo) {
    wire::Request request;
    request.kind = wire::RequestKind::Invoke;
    request.objectId = m_objectId;
    request.dispId = dispId;
    request.invokeKind = kind;
    request.args.assign(argsLastFirst.begin(), argsLastFirst.end());

    wire::Reply reply;
    HRESULT hr = m_server->call(request, reply, m_server->limitFor(dispId, kind));
    if (SUCCEEDED(hr))
        hr = reply.hr;
    if (FAILED(hr)) {
        // A document the server failed on may have left LibreOffice in any state; a failed
        // argument check has not, but telling them apart is not worth a stale server.
        if (hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_TYPEMISMATCH)
            m_server->markSpoiled();
        if (excepInfo != nullptr && hr == DISP_E_EXCEPTION) {
            excepInfo->source = reply.source;
            excepInfo->description = reply.description;
        } else if (excepInfo != nullptr && (hr == RPC_E_TIMEOUT || hr == RPC_E_DISCONNECTED)) {
            excepInfo->source = QStringLiteral("Tessaly Office");
            excepInfo->description = hr == RPC_E_TIMEOUT
                                         ? QStringLiteral("The office server did not answer.")
                                         : QStringLiteral("The office server has ended.");
        }
        return hr;
    }
    if (result == nullptr) {
        // The caller does not want the object; give it back to the server at once.
        if (reply.objectId != 0)
            m_server->release(reply.objectId);
        return S_OK;
    }
    if (reply.objectId != 0)
        *result =
            Variant::fromDispatch(DispatchPtr(new ServerObjectProxy(m_server, reply.objectId)));
    else
        *result = std::move(reply.value);
    return S_OK;
}

} // namespace office
