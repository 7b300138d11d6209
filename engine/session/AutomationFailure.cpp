#include "engine/session/AutomationFailure.h"

#include "common/WordErrors.h"
#include "engine/automation/DispatchCall.h"

#include <algorithm>

FailureReason failureFromAutomationError(const automation::AutomationError& error,
                                         bool openingDocument) {
    using namespace automation;
    // The reason as the server made it, where it made one; the code says what it can otherwise.
    if (error.failure().isFailure())
        return error.failure();
    const HRESULT scode = error.scode() != S_OK ? error.scode() : error.code();
    switch (scode) {
    case word_error::FileMissing:
        return FailureReason::of(FailureKind::FileMissing);
    case word_error::CannotOpen: {
        // The detail is the errno the program met, which the window says in Chinese.
        FailureReason reason =
            FailureReason::of(FailureKind::CannotOpenDocument, {}, error.description());
        reason.systemError = error.detail();
        return reason;
    }
    case word_error::FileEmpty:
        return FailureReason::of(FailureKind::FileEmpty);
    case word_error::NotWordDocument:
        // The server says what the contents are instead.
        return FailureReason::of(FailureKind::NotWordDocument, {}, error.description());
    case word_error::Damaged:
        return FailureReason::of(FailureKind::Damaged, {}, error.description());
    case word_error::PasswordProtected:
        return FailureReason::of(FailureKind::PasswordProtected);
    case word_error::TooLarge:
        return FailureReason::of(FailureKind::TooLarge);
    case RPC_E_TIMEOUT:
        return FailureReason::of(FailureKind::TimedOut, {}, {}, error.detail());
    case RPC_E_DISCONNECTED:
        return FailureReason::of(FailureKind::ServerStopped, {}, {}, std::max(error.detail(), 0));
    default:
        break;
    }
    if (openingDocument)
        return FailureReason::of(FailureKind::Damaged, {}, error.description());
    return FailureReason::of(FailureKind::Other, {}, error.description());
}
