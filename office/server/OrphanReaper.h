#pragma once

// LibreOffice starts helpers through a double fork (gpgconf, three times per start): the middle
// process ends at once and the helper is orphaned. Left to the system, the orphans end up with
// the nearest reaper above us, which in a container is often a program that never reaps them:
// zombies pile up until the container's process limit runs out. The server takes them itself.
#include "common/Result.h"

namespace office::server {

// Makes the server the reaper of every process orphaned below it. Fails, with the system's
// reason, when the system refuses.
Result<> becomeChildSubreaper();

// Reaps, from a thread of its own, every child that has ended and that nobody collected within
// half a second. A child LibreOffice started itself is collected at once by the thread that waits
// for it, and keeps its exit status for that thread.
void reapOrphansInBackground();

} // namespace office::server
