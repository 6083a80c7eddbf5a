// The commands' operator new for large blocks (linked into velquor and velquor-profile
// only, as an object of its own; the libraries and the Python module keep the C++
// runtime's).
//
// A block of a megabyte or more is taken from the C library aligned to 2 MiB, in whole
// 2 MiB pages, and advised for huge pages before anything touches it, so that it fills
// with one page fault for each 2 MiB (core/huge_pages.h). The C library keeps the block's
// header in the small page before it, which is the only small page such a block touches;
// free() releases it as any other block. Everything else is the runtime's operator new:
// smaller blocks from malloc, std::bad_alloc or the new handler when memory runs out.
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "huge_pages.h"

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kLargeBlock = size_t{1} << 20;

// The allocation of the whole run, set before main.
const bool kRunAllocationSet = (velquor::setRunAllocation(), true);

void* allocate(size_t bytes) {
    if (bytes >= kLargeBlock && bytes <= SIZE_MAX - kHuge) {
        const size_t room = (bytes + kHuge - 1) / kHuge * kHuge;
        if (void* block = std::aligned_alloc(kHuge, room)) {
#ifdef MADV_HUGEPAGE
            (void)madvise(block, room, MADV_HUGEPAGE);
#endif
            return block;
        }
    }
    for (;;) {
        if (void* block = std::malloc(bytes > 0 ? bytes : 1)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(size_t bytes) { return allocate(bytes); }
void* operator new[](size_t bytes) { return allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
