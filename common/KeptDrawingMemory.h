#pragma once

#include <cstddef>

// Qt PDF's drawing library hands the memory it is done with back to the kernel a few pages at a
// time, thousands of times a batch, and takes it again for the next page. Each hand-back makes
// the kernel interrupt every processor that runs one of the program's threads, and each page
// taken again is a fault: together a third of the drawing threads' processor time. Linked into a
// program (see cmake/KeptDrawingMemory.cmake), this takes the place of madvise() and keeps small
// blocks instead, cleared, which is all the library may expect of memory it gave back. The price
// is the memory so kept: a few MiB, what the library has given back and not yet taken again.
namespace kept_drawing_memory {

// Nearly all the library gives back comes in blocks of 16 to 64 KiB. Larger blocks still go back
// to the kernel: clearing them costs more than it saves, and keeping them would cost memory.
constexpr std::size_t kMostKept = std::size_t{64} << 10;

// Whether `code` lies in the drawing library's machine code.
bool isDrawingLibraryCode(const void* code);

// What madvise(address, length, advice) does when called from `caller`: memory that the drawing
// library discards (MADV_DONTNEED, at most kMostKept bytes) is cleared and stays with the
// program; everything else goes to the kernel as it is.
int advise(void* address, std::size_t length, int advice, const void* caller);

} // namespace kept_drawing_memory
