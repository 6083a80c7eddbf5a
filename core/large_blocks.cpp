// The commands' operator new for large blocks (linked into velquor and velquor-profile
// only, as an object of its own; the libraries and the Python module keep the C++
// runtime's).
//
// A block that asked for huge pages (a room of largeRoom, core/huge_pages.h) and any block
// of 16 MiB or more is taken from the C library aligned to 2 MiB, in whole 2 MiB pages, and
// advised for huge pages before anything touches it, so that it fills with one page fault
// for each 2 MiB. The C library keeps the block's header in the small page before it, which
// is the only small page such a block touches; free() releases it as any other block. A
// touched huge page is held whole, so other blocks of a few megabytes (a vector grown by
// doubling, say) stay in small pages. Everything else is the runtime's operator new:
// smaller blocks from malloc, std::bad_alloc or the new handler when memory runs out.
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "huge_pages.h"

namespace {

constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kLargeBlock = size_t{1} << 20;  // the least block kept for reuse
constexpr size_t kAlwaysHuge = size_t{16} << 20;

// A block laid out for huge pages: one whose room largeRoom rounded, or a very large one.
bool inHugePages(size_t bytes) {
    return bytes >= kAlwaysHuge || (bytes >= velquor::kHugeFrom && (bytes + velquor::kLargeRoomShort) % kHuge == 0);
}

// The allocation of the whole run, set before main.
const bool kRunAllocationSet = (velquor::setRunAllocation(), true);

// Freed large blocks kept for the next large request, so that a run that frees one buffer
// and then makes another (the pairs, then the sorted lists) refills pages it already has
// instead of faulting and zeroing new ones. A block is reused for any request it holds (the
// pages beyond the request given back), and a large request releases the blocks it does not
// take, so that kept blocks add to what the run holds only until the next large request.
// Only the thread that started the program keeps and reuses blocks, so that which
// requests reach the C library does not depend on how threads interleave.
constexpr int kKept = 2;
struct KeptBlock {
    void* block = nullptr;
    size_t room = 0;
};
std::mutex keptLock;
KeptBlock kept[kKept];
const std::thread::id kMainThread = std::this_thread::get_id();

void releaseKept() {
    for (KeptBlock& k : kept) {
        if (k.block != nullptr) std::free(k.block);
        k = KeptBlock{};
    }
}

void* reuseKept(size_t room) {
    if (std::this_thread::get_id() != kMainThread) return nullptr;
    const std::lock_guard<std::mutex> hold(keptLock);
    KeptBlock* best = nullptr;
    for (KeptBlock& k : kept)
        if (k.block != nullptr && k.room >= room && (best == nullptr || k.room < best->room))
            best = &k;
    void* block = nullptr;
    if (best != nullptr) {
        block = best->block;
#ifdef MADV_DONTNEED
        if (best->room > room) (void)madvise(static_cast<char*>(block) + room, best->room - room, MADV_DONTNEED);
#endif
        *best = KeptBlock{};
    }
    releaseKept();
    return block;
}

// Keeps a freed block of this allocator (2 MiB-aligned, a megabyte or more); false for any
// other block.
bool keep(void* block) {
    if (block == nullptr || reinterpret_cast<uintptr_t>(block) % kHuge != 0) return false;
    if (std::this_thread::get_id() != kMainThread) return false;
    const size_t room = malloc_usable_size(block) / kHuge * kHuge;
    if (room < kLargeBlock) return false;
    const std::lock_guard<std::mutex> hold(keptLock);
    for (KeptBlock& k : kept) {
        if (k.block == nullptr) {
            k = KeptBlock{block, room};
            return true;
        }
    }
    return false;
}

void release(void* block) noexcept {
    if (!keep(block)) std::free(block);
}

void* allocate(size_t bytes) {
    if (inHugePages(bytes) && bytes <= SIZE_MAX - kHuge) {
        const size_t room = (bytes + kHuge - 1) / kHuge * kHuge;
        if (void* block = reuseKept(room)) return block;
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
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
