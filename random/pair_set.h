// The sets of linked node pairs of a network being randomised: constant-time membership,
// insertion and removal for the switch trials of random/null_model.cpp.
//
// BasicPairSet: open addressing with linear probing in a power-of-two table kept at most a
// quarter full (short probe runs: a trial looks up to five pairs up, and most are absent);
// removal shifts the following entries of the probe run back (no tombstones), so a table
// stays as fast after a million switches as when it was filled. A pair {u, v} of nodes is the
// key min << H | max for H half the key's bits: 64-bit keys for nodes below 2^30, 32-bit keys
// (half the memory, so more of the set stays in cache) for nodes below 2^16 - 1. kEmpty (all
// bits set) is never a key.
//
// PairBitmap: one bit for every pair of the nodes 0 .. n-1, n^2 / 16 bytes: no probe run and
// no branch, for networks whose bits take little more room than the table would.
//
// Both answer key(u, v) for a pair (either order) and take those keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/huge_pages.h"

namespace velquor {

// Asks the processor to fetch the cache line of `p` (a hint, never a fault). An asm statement
// on x86 and ARM, which the compiler keeps: a function whose only effect is a
// __builtin_prefetch counts as having none, and calls of it are dropped.
inline void prefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__aarch64__)
    asm volatile("prfm pldl1keep, %0" : : "Q"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

template <class K>
class BasicPairSet {
public:
    using Key = K;
    static constexpr Key kEmpty = static_cast<Key>(~Key{0});
    static constexpr int kHalf = 4 * static_cast<int>(sizeof(Key));

    static Key key(uint32_t u, uint32_t v) {
        return u < v ? static_cast<Key>(Key{u} << kHalf | v) : static_cast<Key>(Key{v} << kHalf | u);
    }

    // Empties the set and sizes it for up to `capacity` keys, in huge pages where the table is
    // large. Throws std::bad_alloc.
    void reset(size_t capacity) {
        const int bits = bitsFor(capacity);
        shift_ = 64 - bits;
        mask_ = (size_t{1} << bits) - 1;
        reserveLarge(slots_, mask_ + 1);
        slots_.assign(mask_ + 1, kEmpty);
    }
    // Makes this set a copy of `other`, in huge pages where its table is large (the trials
    // touch it at random). Throws std::bad_alloc.
    void copyOf(const BasicPairSet& other) {
        copyLarge(other.slots_, slots_);
        mask_ = other.mask_;
        shift_ = other.shift_;
    }
    // The bytes of the table of a set sized for `capacity` keys.
    static uint64_t bytesFor(size_t capacity) { return (uint64_t{1} << bitsFor(capacity)) * sizeof(Key); }

    bool contains(Key k) const {
        for (size_t i = home(k);; i = (i + 1) & mask_) {
            if (slots_[i] == k) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }

    // Asks the processor to fetch the slot where a search for `k` starts (a hint only).
    void prefetch(Key k) const { prefetchLine(&slots_[home(k)]); }

    // Adds a key the set does not hold (the caller knows it is absent).
    void insert(Key k) {
        size_t i = home(k);
        while (slots_[i] != kEmpty) i = (i + 1) & mask_;
        slots_[i] = k;
    }

    // Removes a key the set holds.
    void erase(Key k) {
        size_t hole = home(k);
        while (slots_[hole] != k) hole = (hole + 1) & mask_;
        for (size_t i = (hole + 1) & mask_; slots_[i] != kEmpty; i = (i + 1) & mask_) {
            // An entry may move back into the hole when the hole lies on its probe run,
            // that is, between its home slot and its slot (cyclically).
            const size_t h = home(slots_[i]);
            if (((i - h) & mask_) >= ((i - hole) & mask_)) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = kEmpty;
    }

private:
    static int bitsFor(size_t capacity) {
        int bits = 4;
        while ((size_t{1} << bits) < 4 * capacity) ++bits;
        return bits;
    }
    size_t home(Key k) const { return static_cast<size_t>((uint64_t{k} * 0x9E3779B97F4A7C15ull) >> shift_); }

    std::vector<Key> slots_;
    size_t mask_ = 0;
    int shift_ = 60;
};

// The same set as one bit per pair of the nodes 0 .. n-1: the pairs u < v, row u after row
// u - 1. A lookup is one load, insertion and removal one store.
class PairBitmap {
public:
    using Key = uint64_t;

    // Empties the set, for pairs of nodes below `nodes`, in huge pages where it is large.
    // Throws std::bad_alloc.
    void reset(uint32_t nodes) {
        n_ = nodes;
        reserveLarge(words_, wordsFor(nodes));
        words_.assign(wordsFor(nodes), 0);
    }
    // Makes this set a copy of `other`, in huge pages where it is large. Throws std::bad_alloc.
    void copyOf(const PairBitmap& other) {
        copyLarge(other.words_, words_);
        n_ = other.n_;
    }
    // The bytes of the bits of the pairs of `nodes` nodes.
    static uint64_t bytesFor(uint32_t nodes) { return wordsFor(nodes) * 8; }

    // The key of the pair of u and v, two different nodes below n: row lo holds the pairs
    // (lo, lo + 1) .. (lo, n - 1) from bit lo (2n - lo - 1) / 2 on.
    Key key(uint32_t u, uint32_t v) const {
        const uint64_t lo = u < v ? u : v, hi = u < v ? v : u;
        return lo * (2 * uint64_t{n_} - lo - 1) / 2 + hi - lo - 1;
    }
    bool contains(Key k) const { return (words_[k >> 6] >> (k & 63) & 1) != 0; }
    // Asks for the word of `k`; any key, even one of a node and itself, is a harmless hint.
    void prefetch(Key k) const {
        if ((k >> 6) < words_.size()) prefetchLine(words_.data() + (k >> 6));
    }
    void insert(Key k) { words_[k >> 6] |= uint64_t{1} << (k & 63); }
    void erase(Key k) { words_[k >> 6] &= ~(uint64_t{1} << (k & 63)); }

private:
    static uint64_t wordsFor(uint32_t nodes) { return (uint64_t{nodes} * (nodes > 0 ? nodes - 1 : 0) / 2 + 63) / 64; }

    std::vector<uint64_t> words_;
    uint32_t n_ = 0;
};

using PairSet = BasicPairSet<uint64_t>;
using NarrowPairSet = BasicPairSet<uint32_t>;

}  // namespace velquor
