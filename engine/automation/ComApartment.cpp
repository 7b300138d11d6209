/*
 * Counts each thread's open initialisations; an uninitialise with nothing left to balance leaves
 * the count at zero.
 */
#include "engine/automation/ComApartment.h"

namespace automation {

namespace {
thread_local int t_initCount = 0;
}

HRESULT CoInitialize() {
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_initCount > 0)
        --t_initCount;
}

int CoInitializeCount() {
    return t_initCount;
}

} // namespace automation
