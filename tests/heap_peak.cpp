// The heap in use and its peak (see heap_peak.h): the global allocation functions replaced
// for the test binary that links this file.
#include "heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
#define VELQUOR_HEAP_PEAK_MEASURED 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELQUOR_HEAP_PEAK_MEASURED 0
#endif
#endif
#ifndef VELQUOR_HEAP_PEAK_MEASURED
#define VELQUOR_HEAP_PEAK_MEASURED 1
#endif

bool heapPeakMeasured() { return VELQUOR_HEAP_PEAK_MEASURED != 0; }

namespace {

std::atomic<int64_t> heapInUse{0}, heapPeak{0};

[[maybe_unused]] void noteAllocated(void* p) {
    const int64_t now = heapInUse.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                        static_cast<int64_t>(malloc_usable_size(p));
    for (int64_t peak = heapPeak.load(); now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
    }
}

}  // namespace

int64_t peakHeapOf(const std::function<void()>& call) {
    const int64_t before = heapInUse.load();
    heapPeak = before;
    call();
    return heapPeak.load() - before;
}

#if VELQUOR_HEAP_PEAK_MEASURED
void* operator new(std::size_t size) {
    void* p = std::malloc(size > 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    noteAllocated(p);
    return p;
}

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    heapInUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// The non-throwing form too (std::stable_sort's buffer, for one): a sanitizer's runtime
// replaces it with its own, whose blocks the delete above would hand to free().
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size > 0 ? size : 1);
    if (p != nullptr) noteAllocated(p);
    return p;
}

void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
#endif
