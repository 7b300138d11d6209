#pragma once

// The pictures are compiled into a static library, whose resources Qt does not register by
// itself. Every user of a ":/" path calls this first; later calls do nothing.
void registerTessalyResources();
