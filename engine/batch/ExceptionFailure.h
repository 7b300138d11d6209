#pragma once

#include "common/FailureReason.h"

// What the exception being handled says, as a failure: only what it is (out of memory, or the
// words of a std::exception), never a reason it does not give. Call it inside a catch block.
FailureReason failureOfCurrentException();
