// The work partition and the parallel census.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/parallel_census.h"
#include "app/velquor3.h"
#include "test_networks.h"

namespace velquor {
namespace {

std::vector<int32_t> planOf(int n, int P) {
    Velquor3 counter;
    counter.nodeCount = n;
    EXPECT_TRUE(counter.planShares(P));
    return std::vector<int32_t>(counter.shareBounds, counter.shareBounds + P + 1);
}

std::vector<int32_t> withRun(std::vector<int32_t> head, int32_t value, int times, std::vector<int32_t> tail) {
    head.insert(head.end(), static_cast<size_t>(times), value);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(Partition, PlansOfTheWorkedExamples) {
    struct Case {
        int n, P;
        std::vector<int32_t> bounds;
    };
    const Case cases[] = {
        {10, 4, {10, 4, 3, 3, 0}},
        {5054, 8, {5054, 2527, 1871, 1411, 1045, 736, 466, 225, 0}},
        {3, 4, {3, 2, 2, 2, 0}},
        {30, 16, withRun({30, 19, 17, 15, 14}, 13, 11, {0})},
        {21367, 2, {21367, 4409, 0}},  // needs the radicand rounded to single precision
        {10, 1, {10, 0}},
        {46340, 1, {46340, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(planOf(c.n, c.P), c.bounds) << "N " << c.n << " P " << c.P;
}

TEST(Partition, BoundsAndTotals) {
    Velquor3 counter;
    counter.nodeCount = 10;
    EXPECT_EQ(counter.tripleTotal(), 165.0);
    EXPECT_EQ(counter.nextBound(0, 36), 6);    // radicand 216, an exact cube
    EXPECT_EQ(counter.nextBound(6, 0), 4);     // radicand 120
    EXPECT_EQ(counter.nextBound(0, -1), -2);   // radicand -6
    counter.nodeCount = 5054;
    EXPECT_EQ(counter.tripleTotal(), 21515648735.0);
    EXPECT_FALSE(counter.planShares(0));
    EXPECT_TRUE(counter.planShares(3));
    EXPECT_TRUE(counter.planShares(8));  // a second plan replaces the first
    EXPECT_EQ(counter.shareBounds[1], 2527);
}

// Every plan covers the first nodes 0 .. N-1 exactly once, in never-increasing bounds.
TEST(Partition, SharesAlwaysPartitionTheNodes) {
    for (int n : {0, 1, 3, 4, 7, 100, 999, 46340})
        for (int P : {1, 2, 3, 5, 8, 16, 64, 1000}) {
            const std::vector<int32_t> b = planOf(n, P);
            ASSERT_EQ(b.front(), n);
            ASSERT_EQ(b.back(), 0);
            for (int s = 0; s < P; ++s) ASSERT_GE(b[s], b[s + 1]) << "N " << n << " P " << P;
        }
}

// The parallel census equals the sequential one for any share count and thread count,
// empty shares included (N = 30 and P = 16 leaves ten of them empty).
TEST(Parallel, EqualsSequentialForAnySharesAndThreads) {
    std::mt19937_64 rng(3);
    for (int round = 0; round < 40; ++round) {
        const int n = round == 0 ? 30 : 3 + static_cast<int>(rng() % 120);
        const testing::Net net = testing::randomNet(rng, n, 0.02 + 0.5 * (round % 5) / 4.0, 0.05);
        Velquor3 sequential;
        testing::fillCounter(sequential, net);
        sequential.countAll();
        for (int P : {1, 2, 3, 16}) {
            for (int threads : {1, 2, 3, 8}) {
                Velquor3 master;
                testing::fillCounter(master, net);
                for (int64_t& count : master.motifCounts) count = -7;  // the merge replaces these
                countParallelShares(master, P, threads);
                ASSERT_EQ(testing::classesOf(master), testing::classesOf(sequential))
                    << "round " << round << " P " << P << " threads " << threads;
                ASSERT_TRUE(std::equal(master.codeCounts, master.codeCounts + 512, sequential.codeCounts));
                for (int64_t& count : master.motifCounts) count = -7;
                countParallel(master, threads);
                ASSERT_EQ(testing::classesOf(master), testing::classesOf(sequential))
                    << "round " << round << " P " << P << " threads " << threads;
            }
        }
    }
}

// Shares counted one by one add up to the whole census, code by code.
TEST(Parallel, ShareCodesAddUpToTheWhole) {
    std::mt19937_64 rng(11);
    const testing::Net net = testing::randomNet(rng, 90, 0.1, 0.1);
    Velquor3 counter;
    testing::fillCounter(counter, net);
    counter.countAll();
    std::vector<uint64_t> whole(counter.codeCounts, counter.codeCounts + 512), sum(512, 0);
    ASSERT_TRUE(counter.planShares(7));
    for (int s = 0; s < 7; ++s) {
        counter.countShare(s);
        for (int c = 0; c < 512; ++c) sum[static_cast<size_t>(c)] += counter.codeCounts[c];
    }
    EXPECT_EQ(sum, whole);
}

}  // namespace
}  // namespace velquor
