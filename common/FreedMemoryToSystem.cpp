// Linked into the programs that allocate with tcmalloc (see cmake/FastAllocator.cmake).
//
// tcmalloc keeps what is freed for later requests, and only begins handing it back to the kernel
// after gigabytes of frees. Page pictures are 25 or 100 MB and not all alike (an A4 page and a
// Letter page differ by a tenth, a landscape or odd-sized page more), and small blocks are carved
// out of a free picture's memory as readily as anywhere: the next page then often fits in none of
// what is free, and the heap grows by another picture while the free ones stay resident. With two
// drawing threads a batch held three to four pictures' worth for the two being drawn. Handing
// every freed span back at once keeps the resident size at what is in use; drawing into it again
// costs a fault per huge page (HugePageHeap.cpp), no measurable processor time.

#include <gperftools/malloc_extension.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Before main, as the allocator's other settings: no picture is drawn yet. A tcmalloc that does
// not take the setting would leave the programs' memory unbounded, so they refuse to start.
const bool decommitting = [] {
    if (!MallocExtension::instance()->SetNumericProperty("tcmalloc.aggressive_memory_decommit",
                                                         1)) {
        std::fputs("tcmalloc does not take tcmalloc.aggressive_memory_decommit\n", stderr);
        std::abort();
    }
    return true;
}();

} // namespace
