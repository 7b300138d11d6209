#pragma once

#include "common/FailureReason.h"

#include <tl/expected.hpp>

// What every operation below the window and the command line returns: its value, or why it
// failed. There is no error path without a reason.
template <typename T = void> using Result = tl::expected<T, FailureReason>;

// The failure side of a Result: `return Failed(FailureReason::of(...));`
inline tl::unexpected<FailureReason> Failed(FailureReason reason) {
    return tl::unexpected<FailureReason>(std::move(reason));
}
