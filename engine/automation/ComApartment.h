#pragma once

#include "engine/automation/HResult.h"

// The per-thread initialise/uninitialise pair. Objects may be created only on a thread that has
// initialised; every initialisation must be balanced by one uninitialisation.
namespace automation {

// S_OK for the first initialisation of the thread, S_FALSE for a nested one.
HRESULT CoInitialize();
void CoUninitialize();

// How many initialisations of the calling thread are not yet balanced.
int CoInitializeCount();

} // namespace automation
