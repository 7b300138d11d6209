#pragma once

// In a container the program is often the first process of its PID namespace (PID 1), and every
// process orphaned inside the container becomes its child: what LibreOffice leaves when an
// office server is ended, for one. Nobody else reaps them there, and zombies would fill the
// container's process table.

// When the program is PID 1, reaps every child that ends, from a thread of its own, for as long
// as the program runs. Office servers are left to their owner, which keeps how each ended.
void reapOrphansWhenInit();
