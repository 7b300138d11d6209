#pragma once

#include "common/Result.h"

#include <sys/types.h>

#include <cstdint>

// What the server does to itself before LibreOffice starts, while it is still one thread.
namespace office::server {

// Moves the process into a fresh user and network namespace that holds nothing but a down
// loopback device, so that no linked picture, font or template can be fetched from anywhere.
// False where the system forbids unprivileged namespaces; the office configuration still
// points every fetch at a dead proxy then.
bool isolateNetwork();

// Gives the process a mount namespace of its own with an empty, private memory file system over
// `workDir`: whatever the server writes there (the document's copy, the pages, LibreOffice's
// profile and temporary files) is gone when its last process ends, however it ends, and nobody
// outside sees it meanwhile. Needs the user namespace of isolateNetwork; false without it.
bool privateWorkFolder(const char* workDir);

// Ends the process when the program that started it ends, even by a crash. False when the
// program is already gone.
bool dieWithParent(pid_t expectedParent);

// Runs the process, and every thread it starts later, only when nothing else wants the CPU.
void lowestCpuPriority();

// Caps the address space at `bytes` so that a hostile document cannot make the machine swap; a
// cap already tighter (a hard limit the server was started with) stays. Fails, with the
// system's reason, when the system refuses the cap.
Result<> limitAddressSpace(std::uint64_t bytes);

} // namespace office::server
