#pragma once

#include "common/FailureReason.h"
#include "engine/automation/Variant.h"

#include <QString>

#include <atomic>
#include <span>
#include <utility>

namespace automation {

// What a server tells about a failed call that it answers with DISP_E_EXCEPTION.
struct ExcepInfo {
    QString source;
    QString description;
    // What went wrong, for the caller to act on: a code of the server's own (WordErrors.h), or
    // the call's failure status when the channel to the server failed.
    HRESULT scode = S_OK;
    // With RPC_E_TIMEOUT: the time limit in seconds. With RPC_E_DISCONNECTED: the signal that
    // ended the server, or 0. With word_error::CannotOpen: the system's errno.
    int detail = 0;
    // Why, as the place where it failed knew it, for the user: set by servers that know more
    // than a code says; it reaches the caller as it was made.
    FailureReason failure;
};

// The late-bound call interface. Arguments arrive last-first, as the calling convention of
// automation has them. An object lives as long as somebody holds a reference to it.
class IDispatch {
public:
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    virtual HRESULT Invoke(DISPID dispId, std::uint16_t kind, std::span<Variant> argsLastFirst,
                           Variant* result, ExcepInfo* excepInfo) = 0;

protected:
    virtual ~IDispatch() = default;
};

// Reference counting for objects that implement IDispatch; the last Release deletes the object.
class DispatchObject : public IDispatch {
public:
    unsigned long AddRef() override { return ++m_refs; }
    unsigned long Release() override {
        const unsigned long left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~DispatchObject() override = default;

private:
    std::atomic<unsigned long> m_refs{0};
};

// Owns one reference to an object; releases it when replaced, cleared or destroyed.
class DispatchPtr {
public:
    DispatchPtr() = default;
    explicit DispatchPtr(IDispatch* object) : m_object(object) {
        if (m_object)
            m_object->AddRef();
    }
    DispatchPtr(const DispatchPtr& other) : DispatchPtr(other.m_object) {}
    DispatchPtr(DispatchPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    DispatchPtr& operator=(DispatchPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~DispatchPtr() { Release(); }

    // Drops the reference held, if any.
    void Release() {
        if (IDispatch* object = std::exchange(m_object, nullptr))
            object->Release();
    }

    IDispatch* get() const { return m_object; }
    IDispatch* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    IDispatch* m_object = nullptr;
};

} // namespace automation
