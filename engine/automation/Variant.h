#pragma once

#include "engine/automation/HResult.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace automation {

class DispatchPtr;
class IDispatch;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

// The tagged value passed to and returned from Invoke. A by-reference value (VT_BYREF|VT_VARIANT)
// points at another Variant that the caller keeps alive for the duration of the call. A byte
// array (VT_ARRAY|VT_UI1) is one-dimensional; its bytes are implicitly shared, so copies are
// cheap and the bytes are copied only when a copy is changed.
class Variant {
public:
    Variant() = default;
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant fromI2(std::int16_t value);
    static Variant fromI4(std::int32_t value);
    static Variant fromR8(double value);
    static Variant fromBool(bool value);
    static Variant fromBstr(const QString& value);
    static Variant fromDispatch(const DispatchPtr& value);
    static Variant fromError(HRESULT code);
    static Variant missing() { return fromError(DISP_E_PARAMNOTFOUND); }
    static Variant byRef(Variant* target);
    static Variant fromBytes(const QByteArray& bytes);

    VARTYPE vt() const { return m_vt; }
    bool isEmpty() const { return m_vt == VT_EMPTY; }
    bool isMissing() const { return m_vt == VT_ERROR && error() == DISP_E_PARAMNOTFOUND; }

    // Accessors for the value of the matching type; another type gives the zero value.
    std::int16_t i2() const;
    std::int32_t i4() const;
    double r8() const;
    bool boolValue() const;
    QString bstr() const;
    IDispatch* dispatch() const;
    HRESULT error() const;
    Variant* byRefTarget() const;
    const QByteArray& bytes() const;

    // Follows one VT_BYREF|VT_VARIANT indirection, as servers read their optional arguments.
    const Variant& deref() const;

    // The numeric value as VT_I4: integers, booleans and in-range whole-number doubles convert;
    // anything else (texts, objects, arrays, out-of-range values) cannot.
    std::optional<std::int32_t> toI4() const;

    void clear();

private:
    using Storage = std::variant<std::monostate, std::int64_t, double, QString, IDispatch*,
                                 Variant*, QByteArray>;
    Variant(VARTYPE vt, Storage storage);

    VARTYPE m_vt = VT_EMPTY;
    Storage m_value;
};

} // namespace automation
