// The set of linked node pairs of a network being randomised: constant-time membership,
// insertion and removal for the switch trials of random/null_model.cpp.
//
// Open addressing with linear probing in a power-of-two table kept at most a quarter full
// (short probe runs: a trial looks up to five pairs up, and most are absent);
// removal shifts the following entries of the probe run back (no tombstones), so a table
// stays as fast after a million switches as when it was filled. A pair {u, v} of compact
// nodes is the key min << H | max for H half the key's bits: 64-bit keys for nodes below
// 2^30, 32-bit keys (half the memory, so more of the set stays in cache) for nodes below
// 2^16 - 1. kEmpty (all bits set) is never a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquor {

template <class Key>
class BasicPairSet {
public:
    static constexpr Key kEmpty = static_cast<Key>(~Key{0});
    static constexpr int kHalf = 4 * static_cast<int>(sizeof(Key));

    static Key key(uint32_t u, uint32_t v) {
        return u < v ? static_cast<Key>(Key{u} << kHalf | v) : static_cast<Key>(Key{v} << kHalf | u);
    }

    // Empties the set and sizes it for up to `capacity` keys. Throws std::bad_alloc.
    void reset(size_t capacity) {
        int bits = 4;
        while ((size_t{1} << bits) < 4 * capacity) ++bits;
        shift_ = 64 - bits;
        mask_ = (size_t{1} << bits) - 1;
        slots_.assign(mask_ + 1, kEmpty);
    }

    bool contains(Key k) const {
        for (size_t i = home(k);; i = (i + 1) & mask_) {
            if (slots_[i] == k) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }

    // Asks the processor to fetch the slot where a search for `k` starts (a hint only).
    void prefetch(Key k) const { __builtin_prefetch(&slots_[home(k)]); }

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
    size_t home(Key k) const { return static_cast<size_t>((uint64_t{k} * 0x9E3779B97F4A7C15ull) >> shift_); }

    std::vector<Key> slots_;
    size_t mask_ = 0;
    int shift_ = 60;
};

using PairSet = BasicPairSet<uint64_t>;
using NarrowPairSet = BasicPairSet<uint32_t>;

}  // namespace velquor
