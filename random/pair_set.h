// The set of linked node pairs of a network being randomised: constant-time membership,
// insertion and removal for the switch trials of random/null_model.cpp.
//
// Open addressing with linear probing in a power-of-two table kept at most half full;
// removal shifts the following entries of the probe run back (no tombstones), so a table
// stays as fast after a million switches as when it was filled. A pair {u, v} of compact
// nodes (below 2^30) is the key min << 32 | max; kEmpty is never a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquor {

class PairSet {
public:
    static constexpr uint64_t kEmpty = ~uint64_t{0};

    static uint64_t key(uint32_t u, uint32_t v) {
        return u < v ? (uint64_t{u} << 32 | v) : (uint64_t{v} << 32 | u);
    }

    // Empties the set and sizes it for up to `capacity` keys. Throws std::bad_alloc.
    void reset(size_t capacity) {
        int bits = 4;
        while ((size_t{1} << bits) < 2 * capacity) ++bits;
        shift_ = 64 - bits;
        mask_ = (size_t{1} << bits) - 1;
        slots_.assign(mask_ + 1, kEmpty);
    }

    bool contains(uint64_t k) const {
        for (size_t i = home(k);; i = (i + 1) & mask_) {
            if (slots_[i] == k) return true;
            if (slots_[i] == kEmpty) return false;
        }
    }

    // Asks the processor to fetch the slot where a search for `k` starts (a hint only).
    void prefetch(uint64_t k) const { __builtin_prefetch(&slots_[home(k)]); }

    // Adds a key the set does not hold (the caller knows it is absent).
    void insert(uint64_t k) {
        size_t i = home(k);
        while (slots_[i] != kEmpty) i = (i + 1) & mask_;
        slots_[i] = k;
    }

    // Removes a key the set holds.
    void erase(uint64_t k) {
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
    size_t home(uint64_t k) const { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_); }

    std::vector<uint64_t> slots_;
    size_t mask_ = 0;
    int shift_ = 60;
};

}  // namespace velquor
