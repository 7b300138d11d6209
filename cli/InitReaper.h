#pragma once

// In a container the program is often the first process of its PID namespace (PID 1), and every
// process orphaned inside the container becomes its child: what LibreOffice leaves when an
// office server is ended, for one. Nobody else reaps them there, and zombies would fill the
// container's process table.

#include <functional>

#include <sys/types.h>

// When the program is PID 1, reaps every child that ends, from a thread of its own, for as long
// as the program runs, through `reap` (the office servers' ServerKeeper::childReaper, which
// leaves a server to its owner so that how it ended is kept).
void reapOrphansWhenInit(std::function<void(pid_t)> reap);
