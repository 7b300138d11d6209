#include "KeptDrawingMemory.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace kept_drawing_memory {
namespace {

struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// Qt PDF carries its PDF engine, and with it the engine's own allocator, inside this library.
constexpr std::string_view kDrawingLibrary = "libQt6Pdf.so";

bool isDrawingLibrary(const char* path) {
    if (path == nullptr)
        return false;
    std::string_view name(path);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return name.starts_with(kDrawingLibrary);
}

CodeRange findDrawingLibraryCode() {
    CodeRange range;
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* found) {
            if (!isDrawingLibrary(object->dlpi_name))
                return 0;
            auto& code = *static_cast<CodeRange*>(found);
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                    continue;
                const std::uintptr_t begin = object->dlpi_addr + segment.p_vaddr;
                const std::uintptr_t end = begin + segment.p_memsz;
                if (code.begin == 0 || begin < code.begin)
                    code.begin = begin;
                if (end > code.end)
                    code.end = end;
            }
            return 1;
        },
        &range);
    return range;
}

// Found before main, when the library, linked with the program, is loaded and no thread of the
// program runs yet; a call before that, or without the library, meets an empty range and goes
// to the kernel.
const CodeRange drawingLibraryCode = findDrawingLibraryCode();

// The zeros are copied in by the kernel, from /dev/zero, rather than by memset: should the library
// ever discard memory it has already made inaccessible, the kernel says so where memset would
// crash, and the block is discarded as asked. False when the block was not (wholly) cleared.
bool clearedByKernel(void* address, std::size_t length) {
    static const int zeros = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    if (zeros < 0)
        return false;
    const int callersErrno = errno;
    auto* at = static_cast<char*>(address);
    while (length > 0) {
        const ssize_t copied = read(zeros, at, length);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0) {
            errno = callersErrno;
            return false;
        }
        at += copied;
        length -= static_cast<std::size_t>(copied);
    }
    return true;
}

} // namespace

bool isDrawingLibraryCode(const void* code) {
    const auto address = reinterpret_cast<std::uintptr_t>(code);
    return address >= drawingLibraryCode.begin && address < drawingLibraryCode.end;
}

int advise(void* address, std::size_t length, int advice, const void* caller) {
    // Private memory that is discarded reads as zeros afterwards; the library relies on that.
    if (advice == MADV_DONTNEED && length <= kMostKept && isDrawingLibraryCode(caller) &&
        clearedByKernel(address, length))
        return 0;
    return static_cast<int>(syscall(SYS_madvise, address, length, advice));
}

} // namespace kept_drawing_memory

// Calls from the shared libraries come here instead of to the C library (the program exports
// the name; see cmake/KeptDrawingMemory.cmake).
extern "C" int madvise(void* address, std::size_t length, int advice) noexcept {
    return kept_drawing_memory::advise(address, length, advice, __builtin_return_address(0));
}
