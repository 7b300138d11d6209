#pragma once

// Descriptors the server was started with beyond what it was given: the program's are all
// close-on-exec, but a program or library that embeds ours may hold one that is not (an output
// folder, a socket). A confined server must hold none of them.
#include "common/Result.h"

namespace office::server {

// Closes every descriptor above standard error except `keep`. Fails, with the system's reason,
// when they could not be closed.
Result<> closeInheritedDescriptors(int keep);

} // namespace office::server
