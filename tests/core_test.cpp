// The census core as plain functions of a network: whole counts, parts over any
// partition, the parallel plan and count, and the census object's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "app/parallel_census.h"
#include "app/velquor3.h"
#include "core/census.h"
#include "core/parallel_count.h"
#include "test_networks.h"

namespace velquor {
namespace {

std::shared_ptr<LinkTable> tableOf(const testing::Net& net) {
    std::vector<int32_t> pairs;
    for (int i = 0; i < net.n; ++i)
        for (int j = 0; j < net.n; ++j)
            if (net.at(i, j)) pairs.insert(pairs.end(), {i, j});
    return buildLinkTable(net.n, std::move(pairs));
}

CodeCounts walkedCodes(const testing::Net& net) {
    Velquor3 counter;
    testing::fillCounter(counter, net);
    counter.walkAll();
    CodeCounts codes;
    std::copy(counter.codeCounts, counter.codeCounts + 512, codes.begin());
    return codes;
}

// Sorted random cut points 0 = b[0] <= ... <= b[parts] = a, some parts empty.
std::vector<uint32_t> randomBounds(std::mt19937_64& rng, uint32_t a, int parts) {
    std::vector<uint32_t> bounds(static_cast<size_t>(parts) + 1, a);
    bounds[0] = 0;
    for (int p = 1; p < parts; ++p) bounds[static_cast<size_t>(p)] = static_cast<uint32_t>(rng() % (a + 1));
    std::sort(bounds.begin(), bounds.end());
    return bounds;
}

// Whole counts, parts of each kind over independent random partitions, and the parallel
// count with random plans and thread counts all give the walk's 512 code counts, on
// networks with degree-ordered lists (sparse) and with bit rows (dense).
TEST(Core, CountsPartsAndParallelEqualTheWalk) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 400; ++round) {
        const int n = 3 + static_cast<int>(rng() % 70);
        const double p = round % 8 == 7 ? 0.6 : 0.01 + 0.2 * static_cast<double>(rng() % 100) / 100.0;
        const testing::Net net = testing::randomNet(rng, n, p, 0.1);
        const auto table = tableOf(net);
        const CodeCounts walked = walkedCodes(net);
        ASSERT_EQ(countCodes(*table), walked) << "round " << round;
        const uint32_t a = static_cast<uint32_t>(table->activeCount());
        CodeCounts sum{};
        for (CensusPart part : {CensusPart::FirstNodes, CensusPart::LaterNodes, CensusPart::ClosedTriples}) {
            const auto bounds = randomBounds(rng, a, 1 + static_cast<int>(rng() % 5));
            for (size_t x = 0; x + 1 < bounds.size(); ++x) countCodesPart(*table, part, bounds[x], bounds[x + 1], sum);
        }
        ASSERT_EQ(sum, walked) << "parts, round " << round;
        const int threads = 1 + static_cast<int>(rng() % 4);
        ASSERT_EQ(countCodesParallel(*table, randomBounds(rng, a, 1 + static_cast<int>(rng() % 9)), threads), walked)
            << "parallel, round " << round;
        ASSERT_EQ(countCodesParallel(*table, threads), walked);
        ASSERT_EQ(classify(walked), testing::oracleClasses(net));
    }
}

// Plans cover the active nodes in order, and balance the predicted work: no range holds
// more than its share plus the heaviest single node.
TEST(Core, PlanBalancesPredictedWork) {
    std::mt19937_64 rng(8);
    testing::Net net = testing::randomNet(rng, 400, 0.02);
    for (int j = 1; j < 400; ++j) net.at(0, j) = 1;  // a hub makes the work uneven
    const auto table = tableOf(net);
    const std::vector<uint64_t> work = rangeWork(*table);
    uint64_t total = 0, heaviest = 0;
    for (uint64_t w : work) total += w, heaviest = std::max(heaviest, w);
    for (int ranges : {1, 2, 3, 8, 1000}) {
        const std::vector<uint32_t> bounds = planRanges(*table, ranges);
        ASSERT_EQ(bounds.size(), static_cast<size_t>(ranges) + 1);
        EXPECT_EQ(bounds.front(), 0u);
        EXPECT_EQ(bounds.back(), static_cast<uint32_t>(table->activeCount()));
        for (size_t r = 0; r + 1 < bounds.size(); ++r) {
            ASSERT_LE(bounds[r], bounds[r + 1]);
            uint64_t sum = 0;
            for (uint32_t i = bounds[r]; i < bounds[r + 1]; ++i) sum += work[i];
            EXPECT_LE(sum, total / static_cast<uint64_t>(ranges) + heaviest) << "ranges " << ranges;
        }
    }
}

// The table built on several threads is the one built on one, on a network large enough
// for the sort to split its work.
TEST(Core, TableBuiltOnThreadsEqualsTheOneThreadBuild) {
    std::mt19937_64 rng(10);
    std::vector<int32_t> pairs(2 * 300000);
    for (int32_t& v : pairs) v = static_cast<int32_t>(rng() % 20000) * static_cast<int32_t>(rng() % 3);
    const auto one = buildLinkTable(40000, std::vector<int32_t>(pairs), 1);
    for (int threads : {2, 3}) {
        const auto many = buildLinkTable(40000, std::vector<int32_t>(pairs), threads);
        EXPECT_EQ(many->nodeIds, one->nodeIds);
        EXPECT_EQ(many->start, one->start);
        EXPECT_EQ(many->entries, one->entries);
        EXPECT_EQ(many->oriented, one->oriented);
        EXPECT_EQ(many->hubRows, one->hubRows);
    }
    EXPECT_EQ(countCodes(*one), countCodesParallel(*buildLinkTable(40000, std::move(pairs), 2), 2));
}

// After a parallel count the census object holds what countAll leaves: codes and flags.
TEST(Core, ParallelCountLeavesTheStateOfCountAll) {
    std::mt19937_64 rng(9);
    const testing::Net net = testing::randomNet(rng, 50, 0.05, 0.2);
    Velquor3 sequential, parallel;
    testing::fillCounter(sequential, net);
    testing::fillCounter(parallel, net);
    sequential.countAll();
    std::fill(parallel.activeNodes, parallel.activeNodes + 50, 7);
    countParallel(parallel, 3);
    EXPECT_TRUE(std::equal(sequential.codeCounts, sequential.codeCounts + 512, parallel.codeCounts));
    EXPECT_TRUE(std::equal(sequential.activeNodes, sequential.activeNodes + 50, parallel.activeNodes));
    EXPECT_EQ(testing::classesOf(parallel), testing::classesOf(sequential));
}

// Calls outside an operation's precondition are refused, not crashes.
TEST(Core, CensusObjectRefusesCallsOutsideItsPreconditions) {
    Velquor3 counter;
    counter.sizeWithoutMatrix(10);
    counter.links = buildLinkTable(10, {0, 1, 1, 2, 2, 0});
    EXPECT_THROW(counter.walkAll(), std::logic_error);
    EXPECT_THROW(counter.countShare(0), std::out_of_range);
    ASSERT_TRUE(counter.planShares(2));
    EXPECT_THROW(counter.countShare(2), std::out_of_range);
    EXPECT_THROW(counter.countShare(-1), std::out_of_range);
    EXPECT_THROW(counter.walkShare(0), std::logic_error);
    counter.countShare(1);
    counter.countShare(0);
    counter.countAll();
    EXPECT_EQ(counter.motifCounts[8], 1);  // the 3-cycle, class 9
}

}  // namespace
}  // namespace velquor
