#pragma once

#include "engine/automation/Dispatch.h"

#include <QString>

#include <functional>

// Which factory makes the objects of a ProgID. Only names and factories: the servers behind the
// objects belong to the pool the program made (ServerPool.h), which a factory may hold.
namespace automation {

// Creates a server's object, makes sure it runs and hands out its dispatch interface.
using ServerFactory = std::function<HRESULT(DispatchPtr& object)>;

// Makes a ProgID such as "Word.Application" creatable; replaces an earlier registration.
void RegisterProgId(const QString& progId, ServerFactory factory);

// Creates the object of a registered ProgID on a thread that has initialised the apartment.
// REGDB_E_CLASSNOTREG for an unknown ProgID, CO_E_NOTINITIALIZED on an uninitialised thread,
// otherwise the factory's answer. On failure `object` is left empty, and a factory may have said
// why through SetErrorInfo.
HRESULT CreateObject(const QString& progId, DispatchPtr& object);

} // namespace automation
