// Huge-page advice for large buffers (see huge_pages.h).
#include "huge_pages.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace velquor {

namespace {

constexpr uintptr_t kHuge = uintptr_t{2} << 20;
constexpr uintptr_t kSmall = 4096;
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // Linux 6.1; an older kernel answers EINVAL
#endif
// A request of this much less than whole huge pages is mapped by the C library in exactly
// those pages: its block adds a 16-byte header and rounds up to 16 bytes, the mapping adds
// the 8-byte size field and rounds up to whole pages. The data start 16 bytes in.
constexpr size_t kBlockHeader = kLargeRoomShort;

}  // namespace

size_t largeRoom(size_t bytes, size_t from) {
    if (bytes < std::max(from, kHugeFrom) || bytes > SIZE_MAX - 2 * kHuge) return bytes;
    return (bytes + kBlockHeader + kHuge - 1) / kHuge * kHuge - kBlockHeader;
}

void adviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (data == nullptr || bytes < kHugeFrom) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(data), last = first + bytes;
    // The buffer's first small page is its own; so is the 2 MiB page it starts when that
    // page begins there (likewise at the end).
    uintptr_t begin = (first + kHuge - 1) & ~(kHuge - 1);
    if ((first & ~(kHuge - 1)) == (first & ~(kSmall - 1))) begin = first & ~(kHuge - 1);
    uintptr_t end = last & ~(kHuge - 1);
    if (((last + kHuge - 1) & ~(kHuge - 1)) == ((last + kSmall - 1) & ~(kSmall - 1))) end = (last + kHuge - 1) & ~(kHuge - 1);
    if (end <= begin) return;
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) return;
    // The C library wrote the block's header before the advice, which put a small page
    // into the first 2 MiB: a fault there would add small pages beside it. Collapsing
    // that one huge page now makes it whole (the header copied in); the later ones come
    // whole at their first touch.
    if (begin < first) (void)madvise(reinterpret_cast<void*>(begin), kHuge, kCollapse);
#else
    (void)data;
    (void)bytes;
#endif
}

char* newLargeBytes(size_t bytes) {
    const size_t room = largeRoom(bytes);
    char* data = new char[room];
    adviseHugePages(data, room);
    return data;
}

void setRunAllocation() {
#ifdef M_MMAP_THRESHOLD
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHugeFrom));
    (void)mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace velquor
