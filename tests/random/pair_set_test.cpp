// The pair set against std::set under random insertions and removals in a small table, where
// probe runs wrap around the end and removals must shift entries back across it.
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

template <class Set>
void churn() {
    for (size_t capacity : {8, 50}) {
        Set set;
        set.reset(capacity);
        std::set<uint64_t> model;
        Rng rng(networkStream(capacity, 0));
        for (int step = 0; step < 200000; ++step) {
            const auto k = Set::key(static_cast<uint32_t>(rng.below(12)), static_cast<uint32_t>(rng.below(12)));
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
            for (uint32_t v = 0; v < 12; ++v) EXPECT_EQ(set.contains(Set::key(u, v)), model.count(Set::key(u, v)) == 1);
    }
}

TEST(PairSet, AgreesWithStdSetUnderChurn) {
    churn<PairSet>();
    churn<NarrowPairSet>();
}

}  // namespace
}  // namespace velquor
