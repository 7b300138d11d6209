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
    QHash<QString, ServerLifetime> lifetimes;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

ServerLifetime lifetimeOf(const QString& progId) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.lifetimes.value(progId);
}

} // namespace

void RegisterProgId(const QString& progId, ServerFactory factory, ServerLifetime lifetime) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.insert(progId, std::move(factory));
    r.lifetimes.insert(progId, std::move(lifetime));
}

void UnregisterProgId(const QString& progId) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.remove(progId);
    r.lifetimes.remove(progId);
}

void WarmUpServers(const QString& progId, int count) {
    if (const ServerLifetime lifetime = lifetimeOf(progId); lifetime.warmUp)
        lifetime.warmUp(count);
}

void ReleaseThreadServer(const QString& progId) {
    if (const ServerLifetime lifetime = lifetimeOf(progId); lifetime.releaseThread)
        lifetime.releaseThread();
}

void EndAllServers(const QString& progId) {
    if (const ServerLifetime lifetime = lifetimeOf(progId); lifetime.endAll)
        lifetime.endAll();
}

HRESULT CreateObject(const QString& progId, DispatchPtr& object) {
    object.Release();
    GetErrorInfo();
    if (CoInitializeCount() == 0)
        return CO_E_NOTINITIALIZED;
    ServerFactory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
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
