/*
 * Implements a tagged value in which m_vt says which alternative of m_value is in use. The
 * factories set the two together, the accessors check the tag before reading, and copying, moving
 * and clearing keep one object reference for each VT_DISPATCH value.
 */
#include "engine/automation/Variant.h"

#include "engine/automation/Dispatch.h"

#include <cmath>
#include <limits>

namespace automation {

namespace {

// std::variant copies the object pointer without counting it, so a copy has to add its own
// reference here; a null object is skipped.
void addRefIfObject(const std::variant<std::monostate, std::int64_t, double, QString, IDispatch*,
                                       Variant*, QByteArray>& value,
                    VARTYPE vt) {
    if (vt == VT_DISPATCH)
        if (IDispatch* object = std::get<IDispatch*>(value))
            object->AddRef();
}

} // namespace

Variant::Variant(VARTYPE vt, Storage storage) : m_vt(vt), m_value(std::move(storage)) {}

Variant::Variant(const Variant& other) : m_vt(other.m_vt), m_value(other.m_value) {
    addRefIfObject(m_value, m_vt);
}

// The reference travels with the pointer, without AddRef or Release; the source becomes VT_EMPTY,
// so its destructor releases nothing.
Variant::Variant(Variant&& other) noexcept
    : m_vt(std::exchange(other.m_vt, VT_EMPTY)),
      m_value(std::exchange(other.m_value, std::monostate{})) {}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // The copy takes the new reference before the old value is released, so an object held by
        // both does not drop to zero in between.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    // Without this test, clear() would empty the very value about to be moved.
    if (this != &other) {
        clear();
        m_vt = std::exchange(other.m_vt, VT_EMPTY);
        m_value = std::exchange(other.m_value, std::monostate{});
    }
    return *this;
}

Variant::~Variant() {
    clear();
}

void Variant::clear() {
    if (m_vt == VT_DISPATCH)
        if (IDispatch* object = std::get<IDispatch*>(m_value))
            object->Release();
    m_vt = VT_EMPTY;
    m_value = std::monostate{};
}

Variant Variant::fromI2(std::int16_t value) {
    return Variant(VT_I2, std::int64_t{value});
}
Variant Variant::fromI4(std::int32_t value) {
    return Variant(VT_I4, std::int64_t{value});
}
Variant Variant::fromR8(double value) {
    return Variant(VT_R8, value);
}
Variant Variant::fromBool(bool value) {
    // True is stored as -1, the automation convention, so toI4 gives -1 for it and not 1.
    return Variant(VT_BOOL, std::int64_t{value ? -1 : 0});
}
Variant Variant::fromBstr(const QString& value) {
    return Variant(VT_BSTR, value);
}
Variant Variant::fromError(HRESULT code) {
    return Variant(VT_ERROR, std::int64_t{code});
}
Variant Variant::byRef(Variant* target) {
    return Variant(VT_BYREF | VT_VARIANT, target);
}
Variant Variant::fromBytes(const QByteArray& bytes) {
    return Variant(VT_ARRAY | VT_UI1, bytes);
}

Variant Variant::fromDispatch(const DispatchPtr& value) {
    Variant result(VT_DISPATCH, value.get());
    addRefIfObject(result.m_value, VT_DISPATCH);
    return result;
}

std::int16_t Variant::i2() const {
    return m_vt == VT_I2 ? static_cast<std::int16_t>(std::get<std::int64_t>(m_value)) : 0;
}
std::int32_t Variant::i4() const {
    return m_vt == VT_I4 ? static_cast<std::int32_t>(std::get<std::int64_t>(m_value)) : 0;
}
double Variant::r8() const {
    return m_vt == VT_R8 ? std::get<double>(m_value) : 0.0;
}
bool Variant::boolValue() const {
    return m_vt == VT_BOOL && std::get<std::int64_t>(m_value) != 0;
}
QString Variant::bstr() const {
    return m_vt == VT_BSTR ? std::get<QString>(m_value) : QString();
}
// The pointer is borrowed: no reference is added, so a caller that keeps it longer than this value
// must take one, as DispatchPtr does.
IDispatch* Variant::dispatch() const {
    return m_vt == VT_DISPATCH ? std::get<IDispatch*>(m_value) : nullptr;
}
HRESULT Variant::error() const {
    return m_vt == VT_ERROR ? static_cast<HRESULT>(std::get<std::int64_t>(m_value)) : S_OK;
}
Variant* Variant::byRefTarget() const {
    return m_vt == (VT_BYREF | VT_VARIANT) ? std::get<Variant*>(m_value) : nullptr;
}
const QByteArray& Variant::bytes() const {
    static const QByteArray none;
    return m_vt == (VT_ARRAY | VT_UI1) ? std::get<QByteArray>(m_value) : none;
}

// Follows one level only: a target that is itself by-reference is returned as it is, and a null
// target gives this value.
const Variant& Variant::deref() const {
    const Variant* target = byRefTarget();
    return target ? *target : *this;
}

std::optional<std::int32_t> Variant::toI4() const {
    switch (m_vt) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
        return static_cast<std::int32_t>(std::get<std::int64_t>(m_value));
    case VT_R8: {
        const double value = std::get<double>(m_value);
        // NaN compares false with both limits, so it would pass the range test below and reach a
        // cast with undefined behaviour.
        if (!std::isfinite(value))
            return std::nullopt;
        // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives
        // 4. The range is tested after rounding, so 2147483647.4 still fits, while 2147483647.5
        // becomes 2147483648 and is refused.
        const double rounded = std::nearbyint(value);
        if (rounded < std::numeric_limits<std::int32_t>::min() ||
            rounded > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(rounded);
    }
    default:
        return std::nullopt;
    }
}

} // namespace automation
