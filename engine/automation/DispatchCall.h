#pragma once

#include "engine/automation/Dispatch.h"

#include <stdexcept>
#include <vector>

namespace automation {

// A failed automation call, raised in the code that made it.
class AutomationError : public std::runtime_error {
public:
    AutomationError(HRESULT code, const QString& description, HRESULT scode = S_OK, int detail = 0,
                    FailureReason failure = {});
    HRESULT code() const { return m_code; }
    const QString& description() const { return m_description; }
    // The server's exception information: see ExcepInfo.
    HRESULT scode() const { return m_scode; }
    int detail() const { return m_detail; }
    // The server's reason, when it gave one (ExcepInfo::failure).
    const FailureReason& failure() const { return m_failure; }

private:
    HRESULT m_code;
    QString m_description;
    HRESULT m_scode;
    int m_detail;
    FailureReason m_failure;
};

// Calls member `dispId` of `target` with the arguments given first to last, and returns the
// result as `resultType` asks: VT_EMPTY discards it, VT_DISPATCH wants an object, VT_I4 converts
// a numeric result, VT_VARIANT takes the result exactly as the server returned it. A failure
// status, a result that cannot be had as asked, or an empty target throws AutomationError.
Variant invokeMember(const DispatchPtr& target, DISPID dispId, std::uint16_t kind,
                     VARTYPE resultType, std::vector<Variant> argsFirstToLast = {});

// The object result of invokeMember, as an owned reference.
DispatchPtr getObject(const DispatchPtr& target, DISPID dispId, std::uint16_t kind,
                      std::vector<Variant> argsFirstToLast = {});

} // namespace automation
