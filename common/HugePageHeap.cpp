// Linked into the programs that allocate with tcmalloc (see cmake/FastAllocator.cmake).
//
// The first pictures of a batch, 25 or 100 MB each, are drawn into memory the kernel has never
// handed out: at 4 KiB a page that is tens of thousands of faults, about a tenth of a large
// batch's processor time. tcmalloc keeps that memory for the next pages, so it is only ever
// asked for once; asking for it in huge pages, where the kernel gives them on request, makes the
// faults 512 times fewer. Smaller requests stay as they are.

#include <gperftools/malloc_extension.h>

#include <sys/mman.h>

#include <cstddef>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

class HugePageSystemAllocator final : public SysAllocator {
public:
    explicit HugePageSystemAllocator(SysAllocator* system) : m_system(system) {}

    void* Alloc(std::size_t size, std::size_t* actualSize, std::size_t alignment) override {
        const bool huge = size >= kHugePage;
        void* memory = m_system->Alloc(size, actualSize,
                                       huge && alignment < kHugePage ? kHugePage : alignment);
        // Only advice: where the kernel declines, the memory comes in small pages as before.
        if (memory != nullptr && huge)
            madvise(memory, actualSize != nullptr ? *actualSize : size, MADV_HUGEPAGE);
        return memory;
    }

private:
    SysAllocator* m_system;
};

// Before main: tcmalloc has started by then, and no other thread allocates yet.
const bool installed = [] {
    MallocExtension* extension = MallocExtension::instance();
    static HugePageSystemAllocator allocator(extension->GetSystemAllocator());
    extension->SetSystemAllocator(&allocator);
    return true;
}();

} // namespace
