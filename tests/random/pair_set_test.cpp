// The pair sets against std::set under random insertions and removals: the hash set in a small
// table, where probe runs wrap around the end and removals must shift entries back across it,
// and the bit set, whose keys must give every pair its own bit.
#include <gtest/gtest.h>

#include <set>

#include "random/pair_set.h"
#include "random/rng.h"

namespace velquor {
namespace {

TEST(PairSet, KeyIsTheUnorderedPair) {
    EXPECT_EQ(PairSet::key(3, 9), PairSet::key(9, 3));
    EXPECT_NE(PairSet::key(3, 9), PairSet::key(3, 8));
    EXPECT_EQ(PairSet::key(0, 1), uint64_t{1});
    EXPECT_EQ(PairSet::key(1, 0x3FFFFFFF), uint64_t{0x13FFFFFFF});
    EXPECT_EQ(NarrowPairSet::key(9, 3), NarrowPairSet::key(3, 9));
    EXPECT_EQ(NarrowPairSet::key(65533, 2), uint32_t{0x2FFFD});
}

// Up to `capacity` pairs of the nodes 0 .. 11 in a set that `reset` readies for them; a node
// paired with itself only where the set takes such keys.
template <class Set, class Reset>
void churn(const Reset& reset, bool selfPairs = true) {
    for (size_t capacity : {8, 50}) {
        Set set;
        reset(set, capacity);
        std::set<uint64_t> model;
        Rng rng(networkStream(capacity, 0));
        for (int step = 0; step < 200000; ++step) {
            const auto u = static_cast<uint32_t>(rng.below(12)), v = static_cast<uint32_t>(rng.below(12));
            if (u == v && !selfPairs) continue;
            const auto k = set.key(u, v);
            ASSERT_EQ(set.contains(k), model.count(k) == 1);
            if (model.count(k)) {
                set.erase(k);
                model.erase(k);
            } else if (model.size() < capacity) {
                set.insert(k);
                model.insert(k);
            }
        }
        for (uint32_t u = 0; u < 12; ++u)
            for (uint32_t v = 0; v < 12; ++v)
                if (u != v || selfPairs) {
                    EXPECT_EQ(set.contains(set.key(u, v)), model.count(set.key(u, v)) == 1);
                }
    }
}

TEST(PairSet, AgreesWithStdSetUnderChurn) {
    auto sized = [](auto& set, size_t capacity) { set.reset(capacity); };
    churn<PairSet>(sized);
    churn<NarrowPairSet>(sized);
    // Twelve nodes, and thirteen: the pairs of node 12 must stay apart from the others.
    churn<PairBitmap>([](PairBitmap& set, size_t) { set.reset(12); }, false);
    churn<PairBitmap>([](PairBitmap& set, size_t) { set.reset(13); }, false);
}

// Each pair of n nodes has its own bit, in either order, and the bits fill whole words from 0.
TEST(PairSet, BitmapKeysNumberThePairs) {
    for (uint32_t n : {2u, 3u, 12u, 65534u}) {
        PairBitmap set;
        set.reset(n);
        std::set<uint64_t> keys;
        const uint32_t step = n > 100 ? 997 : 1;
        for (uint32_t u = 0; u < n; u += step) {
            for (uint32_t v = u + 1; v < n; v += step) {
                ASSERT_EQ(set.key(u, v), set.key(v, u));
                keys.insert(set.key(u, v));
            }
        }
        EXPECT_EQ(set.key(0, 1), 0u) << n;
        EXPECT_EQ(set.key(n - 2, n - 1), uint64_t{n} * (n - 1) / 2 - 1) << n;
        EXPECT_EQ(PairBitmap::bytesFor(n), (uint64_t{n} * (n - 1) / 2 + 63) / 64 * 8) << n;
        if (step == 1) {
            EXPECT_EQ(keys.size(), uint64_t{n} * (n - 1) / 2) << n;
        }
    }
}

}  // namespace
}  // namespace velquor
