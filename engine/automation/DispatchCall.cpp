/*
 * Turns a raw Invoke into a call that either returns a checked value or throws AutomationError.
 * getObject goes through invokeMember, so both share the argument reversal, the failure handling
 * and the result check.
 */
#include "engine/automation/DispatchCall.h"

#include <algorithm>

namespace automation {

namespace {

// The cast to unsigned makes a negative status print as its eight hex digits: E_POINTER gives
// 0x80004003.
QString describe(HRESULT code) {
    return QStringLiteral("automation call failed (0x%1)")
        .arg(static_cast<std::uint32_t>(code), 8, 16, QLatin1Char('0'));
}

} // namespace

AutomationError::AutomationError(HRESULT code, const QString& description, HRESULT scode,
                                 int detail, FailureReason failure)
    : std::runtime_error(description.toStdString()), m_code(code), m_description(description),
      m_scode(scode), m_detail(detail), m_failure(std::move(failure)) {}

Variant invokeMember(const DispatchPtr& target, DISPID dispId, std::uint16_t kind,
                     VARTYPE resultType, std::vector<Variant> argsFirstToLast) {
    if (!target)
        throw AutomationError(E_POINTER, describe(E_POINTER));
    // Invoke takes its arguments last-first, so (a, b) goes out as (b, a).
    std::reverse(argsFirstToLast.begin(), argsFirstToLast.end());
    Variant result;
    ExcepInfo excepInfo;
    const HRESULT hr = target->Invoke(dispId, kind, argsFirstToLast, &result, &excepInfo);
    if (FAILED(hr)) {
        // The server's text is used only with DISP_E_EXCEPTION and when not empty; scode, detail
        // and failure are passed on whatever the status.
        const QString text = hr == DISP_E_EXCEPTION && !excepInfo.description.isEmpty()
                                 ? excepInfo.description
                                 : describe(hr);
        throw AutomationError(hr, text, excepInfo.scode, excepInfo.detail,
                              std::move(excepInfo.failure));
    }
    switch (resultType) {
    case VT_EMPTY:
        return {};
    case VT_DISPATCH:
        if (result.vt() != VT_DISPATCH || result.dispatch() == nullptr)
            throw AutomationError(DISP_E_TYPEMISMATCH, describe(DISP_E_TYPEMISMATCH));
        return result;
    case VT_I4:
        // A VT_R8 of 2.6 comes back as 3; a text or an empty result throws.
        if (const auto value = result.toI4())
            return Variant::fromI4(*value);
        throw AutomationError(DISP_E_TYPEMISMATCH, describe(DISP_E_TYPEMISMATCH));
    default:
        return result;
    }
}

DispatchPtr getObject(const DispatchPtr& target, DISPID dispId, std::uint16_t kind,
                      std::vector<Variant> argsFirstToLast) {
    const Variant result =
        invokeMember(target, dispId, kind, VT_DISPATCH, std::move(argsFirstToLast));
    // The new pointer takes its own reference before `result` drops the one it holds.
    return DispatchPtr(result.dispatch());
}

} // namespace automation
