// Huge-page advice for large buffers (see huge_pages.h).
#include "huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace velquor {

void adviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    // A buffer's last huge page is held whole once touched: below 16 MiB that would add
    // a good part to the buffer, and its faults take little time anyway.
    constexpr uintptr_t kLeastPages = 8;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (data == nullptr || end < begin + kLeastPages * kHuge) return;
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace velquor
