#include "office/client/ServerObjectProxy.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"
#include "common/WordDispIds.h"
#include "common/WordErrors.h"
#include "engine/automation/CallDeadline.h"
#include "office/client/ServerLease.h"
#include "office/client/ServerProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace office {

using namespace automation;

namespace {

// Failures that leave LibreOffice as it was: the server refused the document before LibreOffice
// saw it, LibreOffice turned it away cleanly, or the call broke Word's rules. Anything else may
// have left LibreOffice in any state, and the next document gets a fresh server.
bool leavesServerUsable(HRESULT hr, HRESULT scode) {
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_TYPEMISMATCH)
        return true;
    if (hr != DISP_E_EXCEPTION)
        return false;
    return scode == S_OK || scode == word_error::FileMissing || scode == word_error::FileEmpty ||
           scode == word_error::NotWordDocument || scode == word_error::PasswordProtected ||
           scode == word_error::TooLarge;
}

// The document that Documents.Open names, opened here for the server, which may not open files
// by their path. Not blocking: a named pipe must not hold the program; the server checks that
// it got a regular file. -1 when the call names no document; -1 with `openError` set to the
// system's errno when it cannot be opened.
int openNamedDocument(DISPID dispId, std::uint16_t kind, std::span<Variant> argsLastFirst,
                      int& openError) {
    openError = 0;
    if (dispId != word_dispid::DocumentsOpen || !(kind & DISPATCH_METHOD) || argsLastFirst.empty())
        return -1;
    const Variant& fileName = argsLastFirst.back().deref();
    if (fileName.vt() != VT_BSTR || fileName.bstr().isEmpty())
        return -1;
    const int fd = open(encodeLocalPath(fileName.bstr()).constData(),
                        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        openError = errno;
    return fd;
}

// Documents.Open's exception for a document the program could not open: a missing one as Word
// says it, any other failure (no permission, no descriptors left) with the system's words.
HRESULT cannotOpen(int error, ExcepInfo* excepInfo) {
    if (excepInfo != nullptr) {
        excepInfo->source = QStringLiteral("Tessaly Office");
        excepInfo->description = systemErrorText(error);
        const bool missing = error == ENOENT || error == ENOTDIR;
        excepInfo->scode = missing ? word_error::FileMissing : word_error::CannotOpen;
        excepInfo->detail = error;
        excepInfo->failure =
            missing ? FailureReason::of(FailureKind::FileMissing)
                    : FailureReason::ofSystemError(FailureKind::CannotOpenDocument, {}, error);
    }
    return DISP_E_EXCEPTION;
}

} // namespace

ServerObjectProxy::ServerObjectProxy(std::shared_ptr<ServerLease> lease, std::int32_t objectId)
    : m_lease(std::move(lease)), m_objectId(objectId) {}

ServerObjectProxy::~ServerObjectProxy() {
    // Before the lease may go back with the last object.
    server().release(m_objectId);
}

ServerProcess& ServerObjectProxy::server() const {
    return **m_lease;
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
    int openError = 0;
    request.attachedFile = openNamedDocument(dispId, kind, argsLastFirst, openError);
    if (openError != 0)
        return cannotOpen(openError, excepInfo);

    wire::Reply reply;
    std::chrono::milliseconds limit = server().limitFor(dispId, kind);
    // The document's own deadline, when it comes first, limits the call: a timeout then names
    // the document's whole time.
    std::chrono::seconds reported = std::chrono::duration_cast<std::chrono::seconds>(limit);
    if (const auto deadline = automation::ThreadCallDeadline()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline->at - automation::CallClock::now());
        if (left <= limit) {
            limit = std::max(left, std::chrono::milliseconds(1));
            reported = deadline->budget;
        }
    }
    HRESULT hr = server().call(request, reply, limit);
    if (request.attachedFile >= 0)
        close(request.attachedFile);
    if (SUCCEEDED(hr))
        hr = reply.hr;
    if (FAILED(hr)) {
        if (!leavesServerUsable(hr, reply.scode))
            server().markSpoiled();
        if (excepInfo != nullptr && hr == DISP_E_EXCEPTION) {
            excepInfo->source = reply.source;
            // A reason the server gave as a value is said in the program's words.
            excepInfo->description = reply.description.isEmpty() && reply.failure.isFailure()
                                         ? reply.failure.english()
                                         : reply.description;
            excepInfo->scode = reply.scode;
            excepInfo->failure = std::move(reply.failure);
        } else if (excepInfo != nullptr && (hr == RPC_E_TIMEOUT || hr == RPC_E_DISCONNECTED)) {
            excepInfo->source = QStringLiteral("Tessaly Office");
            excepInfo->scode = hr;
            if (hr == RPC_E_TIMEOUT) {
                excepInfo->detail = static_cast<int>(reported.count());
                excepInfo->failure =
                    FailureReason::of(FailureKind::TimedOut, {}, {}, excepInfo->detail);
            } else {
                excepInfo->detail = server().endSignal();
                excepInfo->failure =
                    FailureReason::of(FailureKind::ServerStopped, {}, {}, excepInfo->detail);
            }
            excepInfo->description = excepInfo->failure.english();
        }
        return hr;
    }
    if (result == nullptr) {
        // The caller does not want the object; give it back to the server at once.
        if (reply.objectId != 0)
            server().release(reply.objectId);
        return S_OK;
    }
    if (reply.objectId != 0)
        *result =
            Variant::fromDispatch(DispatchPtr(new ServerObjectProxy(m_lease, reply.objectId)));
    else
        *result = std::move(reply.value);
    return S_OK;
}

} // namespace office
