#pragma once

#include "engine/automation/Dispatch.h"

#include <QString>

#include <functional>

namespace automation {

// Creates a server's object, makes sure it runs and hands out its dispatch interface.
using ServerFactory = std::function<HRESULT(DispatchPtr& object)>;

// How the processes that serve a ProgID's objects are kept: started ahead of need, let go by
// a thread that is done with its objects, or ended all at once. Each may be left empty.
struct ServerLifetime {
    // Keep `count` servers started and waiting, so that the next objects find them warm.
    std::function<void(int count)> warmUp;
    // The calling thread is done with its objects for now: its server may wait for the next
    // thread, or end.
    std::function<void()> releaseThread;
    // End every server now, from any thread; calls waiting on one fail at once.
    std::function<void()> endAll;
};

// Makes a ProgID such as "Word.Application" creatable; replaces an earlier registration.
void RegisterProgId(const QString& progId, ServerFactory factory, ServerLifetime lifetime = {});
void UnregisterProgId(const QString& progId);

// The registered lifetime operations of a ProgID; nothing happens for one without them.
void WarmUpServers(const QString& progId, int count);
void ReleaseThreadServer(const QString& progId);
void EndAllServers(const QString& progId);

// Creates the object of a registered ProgID on a thread that has initialised the apartment.
// REGDB_E_CLASSNOTREG for an unknown ProgID, CO_E_NOTINITIALIZED on an uninitialised thread,
// otherwise the factory's answer. On failure `object` is left empty, and a factory may have said
// why through SetErrorInfo.
HRESULT CreateObject(const QString& progId, DispatchPtr& object);

} // namespace automation
