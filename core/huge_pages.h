// Large buffers in transparent huge pages.
//
// The first touch of every page of a new buffer is a page fault. A fault costs a few
// microseconds, and far more on some virtual machines (about 14 us on a hypervisor's fault
// path), so the faults of a few megabytes of 4 KiB pages can take longer than the passes
// that fill them; in 2 MiB pages a buffer takes one fault for each 2 MiB. The builds and
// readers that fill buffers of a size proportional to the links or the nodes ask for huge
// pages before the first touch.
//
// A huge page is only had where the virtual addresses of a whole 2 MiB page belong to the
// buffer. So the room of a large buffer is rounded up (largeRoom) to the size at which
// the C library maps it on its own in a block of whole huge pages, which the kernel places
// on a 2 MiB boundary; the rounding costs addresses only, and a huge page is held only once
// touched. Everything here is advice: where the system has no transparent huge pages, or
// refuses, or the C library lays its blocks out otherwise, the buffers hold the same bytes
// in ordinary pages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velquor {

// Buffers of this many bytes or more are laid out for huge pages. A touched huge page is
// held whole, so a buffer gains at most one page (less than 2 MiB) beyond its touched part.
constexpr size_t kHugeFrom = size_t{256} << 10;
// Arrays of a few bytes a node, of which a build holds several at once, are laid out for
// huge pages from this size: the 12 MiB the peak allows beyond the bytes a link and a node
// would not hold a rounded page for each of them on a network of 10^5 nodes.
constexpr size_t kHugeNodesFrom = size_t{1} << 20;

// The bytes to ask for a buffer of `bytes`: below `from` `bytes` itself; from there up
// the least size above it whose block, with the C library's header, is whole huge pages,
// which is kLargeRoomShort bytes short of a multiple of 2 MiB (so the commands' operator
// new, core/large_blocks.cpp, knows a buffer that asked for huge pages).
size_t largeRoom(size_t bytes, size_t from = kHugeFrom);
constexpr size_t kLargeRoomShort = 32;

// Advises huge pages for the whole 2 MiB pages of data .. data + bytes, and for the 2 MiB
// page that the buffer's first or last small page completes (a block of largeRoom bytes
// starts 16 bytes into its first huge page). Does nothing below kHugeFrom. Does not throw;
// changes no byte.
void adviseHugePages(void* data, size_t bytes);

// Allocates `bytes` (at least) of uninitialised memory, advised as above; released with
// delete[]. Throws std::bad_alloc.
char* newLargeBytes(size_t bytes);

// Sets the C library's allocation for a whole run of a command (called once, by main):
// blocks from kHugeFrom up are mapped on their own (so that largeRoom's rounding lands
// them on huge pages, whatever was freed before), and smaller ones come from the heap,
// whose freed memory is kept for later blocks instead of being given back and faulted
// in again.
void setRunAllocation();

// Gives `buffer` room for `count` elements (as reserve does) in huge pages where the room
// is `from` bytes or more. Throws std::bad_alloc, std::length_error as reserve does.
template <class T>
void reserveLarge(std::vector<T>& buffer, size_t count, size_t from = kHugeFrom) {
    if (buffer.capacity() >= count) return;
    if (count > buffer.max_size()) buffer.reserve(count);  // throws
    buffer.reserve(std::max(count, largeRoom(count * sizeof(T), from) / sizeof(T)));
    adviseHugePages(buffer.data(), buffer.capacity() * sizeof(T));
}

// Makes `to` a copy of `from`, in room that reserveLarge gives it (huge pages where the room
// is `fromBytes` bytes or more; the room `to` already has is kept where it is enough). Throws
// std::bad_alloc.
template <class T>
void copyLarge(const std::vector<T>& from, std::vector<T>& to, size_t fromBytes = kHugeFrom) {
    reserveLarge(to, from.size(), fromBytes);
    to.assign(from.begin(), from.end());
}

}  // namespace velquor
