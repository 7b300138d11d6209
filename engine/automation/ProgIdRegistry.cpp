/*
 * Maps ProgID names to factories in one process-wide table and creates objects through them.
 * Threads share the table under its mutex, while the initialisation count and the error
 * information belong to the calling thread.
 */
#include "engine/automation/ProgIdRegistry.h"

#include "engine/automation/ComApartment.h"
#include "engine/automation/ErrorInfo.h"

#include <QHash>

#include <mutex>

namespace automation {

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, ServerFactory> factories;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void RegisterProgId(const QString& progId, ServerFactory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.insert(progId, std::move(factory));
}

HRESULT CreateObject(const QString& progId, DispatchPtr& object) {
    object.Release();
    // Discards what an earlier call left, so that information found afterwards was set during this
    // one.
    GetErrorInfo();
    if (CoInitializeCount() == 0)
        return CO_E_NOTINITIALIZED;
    ServerFactory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // The factory is copied out so that it runs without the lock: a slow start does not hold
        // up other threads' lookups.
        factory = r.factories.value(progId);
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    const HRESULT hr = factory(object);
    if (FAILED(hr))
        object.Release();
    else if (!object)
        return E_POINTER;
    return hr;
}

} // namespace automation
