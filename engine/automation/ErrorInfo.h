#pragma once

#include "engine/automation/Dispatch.h"

// The calling thread's last error information, as a server's factory leaves it when it cannot
// create an object: CreateObject only answers with a status, this says why.
namespace automation {

void SetErrorInfo(ExcepInfo info);
// The information left by the last SetErrorInfo of this thread, which it clears.
ExcepInfo GetErrorInfo();

} // namespace automation
