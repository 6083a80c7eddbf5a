// Large buffers in transparent huge pages.
//
// The first touch of every page of a new buffer is a page fault. A fault costs a few
// microseconds, and far more on some virtual machines, so an 80 MB buffer of 4 KiB pages
// (20,000 faults) can take longer to touch than the pass that fills it; in 2 MiB pages it
// takes 40. The builds and readers that fill buffers of a size proportional to the links
// ask for huge pages before the first touch. Asking is advice: where the system has no
// transparent huge pages, or refuses, the buffer is the same, in ordinary pages.
#pragma once

#include <cstddef>
#include <vector>

namespace velquor {

// Advises huge pages for the whole 2 MiB pages inside data .. data + bytes, when that holds
// at least eight of them (16 MiB). Does not throw; changes no byte.
void adviseHugePages(void* data, size_t bytes);

// Gives `buffer` room for `count` elements (as reserve does) in huge pages where the room
// is large. Throws std::bad_alloc, std::length_error as reserve does.
template <class T>
void reserveLarge(std::vector<T>& buffer, size_t count) {
    const bool fresh = buffer.capacity() < count;
    buffer.reserve(count);
    if (fresh) adviseHugePages(buffer.data(), buffer.capacity() * sizeof(T));
}

}  // namespace velquor
