// The heap a call needs at most, for tests that check what working memory grows with.
//
// Linked into a test binary, heap_peak.cpp replaces the global allocation functions of that
// binary alone to keep the bytes in use and their peak (malloc_usable_size of each block).
#pragma once

#include <cstdint>
#include <functional>

// Whether peakHeapOf measures: false in a thread-sanitized build, whose runtime brings its
// own allocation functions, which cannot be replaced beside it.
bool heapPeakMeasured();

// The heap's peak above what was in use before, while `call` runs, in bytes. Calls on
// several threads at once are counted together.
int64_t peakHeapOf(const std::function<void()>& call);
