// The census core as plain functions of a network: whole counts, parts over any
// partition, the parallel plan and count, and the census object's refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/parallel_census.h"
#include "app/velquor3.h"
#include "core/census.h"
#include "core/parallel_count.h"
#include "core/threads.h"
#include "test_networks.h"

#if defined(__SANITIZE_THREAD__)
#define VELQUOR_TEST_THREAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELQUOR_TEST_THREAD_SANITIZED 1
#endif
#endif
#ifndef VELQUOR_TEST_THREAD_SANITIZED
#define VELQUOR_TEST_THREAD_SANITIZED 0
#endif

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

// A count's threads follow its work: one below a thread's worth, at most the threads asked
// for, the work split over the ranks first; 0 threads asks for every processor.
TEST(Core, CountThreadsFollowTheWork) {
    const uint64_t w = kCountWorkPerThread;
    struct Case {
        uint64_t work;
        int ranks, threads, expected;
    };
    const Case cases[] = {{0, 1, 8, 1},     {w - 1, 1, 8, 1},      {w, 1, 8, 1},       {3 * w, 1, 8, 3},
                          {100 * w, 1, 8, 8}, {100 * w, 1, 1, 1},  {8 * w, 4, 8, 2},   {8 * w, 16, 8, 1},
                          {100 * w, 1, 0, std::min(100, availableProcessors())}};
    for (const Case& c : cases)
        EXPECT_EQ(countThreads(c.work, c.ranks, c.threads), c.expected)
            << c.work << " work, " << c.ranks << " ranks, " << c.threads << " threads";
}

// runTasks runs every task exactly once, each on a worker 0 .. threads-1, however it is
// reached: called again and again (its helpers kept between calls), from inside a task and
// from two threads at once (while its helpers are busy), after a task threw (which it
// rethrows), and in a child of fork (which has none of the parent's threads).
TEST(Core, RunTasksRunsEveryTaskOnceOnEveryPath) {
    auto runOnce = [](int tasks, int threads) {
        std::vector<std::atomic<int>> ran(static_cast<size_t>(tasks));
        std::atomic<bool> workerInRange{true};
        runTasks(tasks, threads, [&](int task, int worker) {
            ran[static_cast<size_t>(task)].fetch_add(1);
            if (worker < 0 || worker >= std::max(1, threads)) workerInRange = false;
        });
        bool once = workerInRange;
        for (const std::atomic<int>& r : ran) once = once && r.load() == 1;
        return once;
    };
    for (int round = 0; round < 3; ++round)
        for (int threads : {1, 2, 3, 8})
            for (int tasks : {1, 2, 5, 64}) EXPECT_TRUE(runOnce(tasks, threads)) << tasks << " tasks, " << threads;
    std::atomic<int> innerOk{0};
    runTasks(6, 3, [&](int, int) { innerOk += runOnce(10, 3) ? 1 : 0; });
    EXPECT_EQ(innerOk.load(), 6) << "from inside a task";
    bool first = false, second = false;
    std::thread other([&] { for (int r = 0; r < 20; ++r) second = runOnce(40, 4); });
    for (int r = 0; r < 20; ++r) first = runOnce(40, 4);
    other.join();
    EXPECT_TRUE(first && second) << "from two threads at once";
    EXPECT_THROW(runTasks(30, 4, [](int task, int) { if (task == 7) throw std::runtime_error("task 7"); }),
                 std::runtime_error);
    EXPECT_TRUE(runOnce(30, 4)) << "after a task threw";
#if !VELQUOR_TEST_THREAD_SANITIZED
    // (The thread sanitizer does not support threads started in a child of fork.)
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(runOnce(40, 4) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "in a child of fork";
#endif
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

// The table as its definition in link_table.h says, from ordered maps: the active nodes in
// index order, each node's neighbours with the pair's type, the ranks in (neighbours,
// index) order and each rank's higher-ranked neighbours. Independent of the build's passes.
struct ReferenceTable {
    std::vector<int32_t> nodeIds;
    std::vector<uint64_t> start;
    std::vector<uint32_t> lowerCount, entries, rankedNode;
    std::vector<uint64_t> orientedStart;
    std::vector<uint32_t> oriented;
};

ReferenceTable referenceTable(const std::vector<int32_t>& pairs) {
    std::map<int32_t, int32_t> compact;
    for (int32_t v : pairs) compact[v] = 0;
    ReferenceTable r;
    for (auto& [id, index] : compact) {
        index = static_cast<int32_t>(r.nodeIds.size());
        r.nodeIds.push_back(id);
    }
    const size_t a = r.nodeIds.size();
    std::vector<std::map<uint32_t, uint32_t>> neighbours(a);
    for (size_t x = 0; x < pairs.size(); x += 2) {
        const uint32_t s = static_cast<uint32_t>(compact[pairs[x]]), t = static_cast<uint32_t>(compact[pairs[x + 1]]);
        if (s == t) continue;
        neighbours[s][t] |= s < t ? 1 : 2;
        neighbours[t][s] |= s < t ? 1 : 2;
    }
    r.start.push_back(0);
    for (uint32_t v = 0; v < a; ++v) {
        uint32_t lower = 0;
        for (const auto& [k, type] : neighbours[v]) {
            r.entries.push_back(k << 2 | type);
            lower += k < v;
        }
        r.lowerCount.push_back(lower);
        r.start.push_back(r.entries.size());
    }
    std::vector<std::pair<size_t, uint32_t>> order;
    for (uint32_t v = 0; v < a; ++v) order.emplace_back(neighbours[v].size(), v);
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> rank(a);
    for (uint32_t x = 0; x < a; ++x) r.rankedNode.push_back(order[x].second), rank[order[x].second] = x;
    r.orientedStart.push_back(0);
    for (uint32_t x = 0; x < a; ++x) {
        std::map<uint32_t, uint32_t> higher;
        for (const auto& [k, type] : neighbours[r.rankedNode[x]])
            if (rank[k] > x) higher[rank[k]] = type;
        for (const auto& [rk, type] : higher) r.oriented.push_back(rk << 2 | type);
        r.orientedStart.push_back(r.oriented.size());
    }
    return r;
}

// The build on any thread count gives the table of its definition, on networks that reach
// each of its paths: repeats, reverse links and self-links; lists long enough to be sorted
// rather than inserted; hub rows; bit rows (no degree order then); sparse node numbering;
// and enough links for every pass to run on several threads. The compact build and the
// rebuild over a table's nodes give the same table from the same links.
TEST(Core, TableOnAnyThreadCountIsTheReferenceTable) {
    std::mt19937_64 rng(12);
    auto randomPairs = [&rng](size_t links, uint32_t nodes, uint32_t idScale, int repeatEvery) {
        std::vector<int32_t> pairs;
        for (size_t x = 0; x < links; ++x) {
            // Skewed ends: small numbers are drawn far more often, so some lists are long.
            const uint32_t s = static_cast<uint32_t>(rng() % nodes) % (1 + static_cast<uint32_t>(rng() % nodes));
            const uint32_t t = static_cast<uint32_t>(rng() % nodes);
            pairs.insert(pairs.end(), {static_cast<int32_t>(s * idScale), static_cast<int32_t>(t * idScale)});
            if (repeatEvery && x % static_cast<size_t>(repeatEvery) == 0)
                pairs.insert(pairs.end(), {static_cast<int32_t>(t * idScale), static_cast<int32_t>(s * idScale)});
        }
        return pairs;
    };
    std::vector<int32_t> dense;
    for (int32_t i = 0; i < 300; ++i)
        for (int32_t j = 0; j < 300; ++j)
            if (i != j && rng() % 3 == 0) dense.insert(dense.end(), {i, j});
    struct Case {
        const char* name;
        int32_t n;
        std::vector<int32_t> pairs;
        bool hubRows, bitRows;  // whether the table has them
    };
    const Case cases[] = {
        {"sparse with repeats, reverse links and self-links", 60000, randomPairs(400000, 60000, 1, 3), true, false},
        {"sparse numbering", 2000000000, randomPairs(200000, 10000, 200000, 0), true, false},
        {"dense: bit rows", 300, dense, false, true},
        {"tiny", 5, {0, 1, 1, 0, 2, 2, 4, 0, 0, 4, 0, 4}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceTable want = referenceTable(c.pairs);
        std::shared_ptr<LinkTable> first;
        for (int threads : {1, 2, 3, 7}) {
            SCOPED_TRACE(threads);
            const auto table = buildLinkTable(c.n, std::vector<int32_t>(c.pairs), threads);
            EXPECT_EQ(table->nodeIds, want.nodeIds);
            EXPECT_EQ(table->start, want.start);
            EXPECT_EQ(table->lowerCount, want.lowerCount);
            EXPECT_EQ(table->entries, want.entries);
            if (table->bitWords == 0) {
                EXPECT_EQ(table->rankedNode, want.rankedNode);
                EXPECT_EQ(table->orientedStart, want.orientedStart);
                EXPECT_EQ(table->oriented, want.oriented);
            } else {
                EXPECT_TRUE(table->oriented.empty());
            }
            if (!first) {
                first = table;
                continue;
            }
            EXPECT_EQ(table->bitRows, first->bitRows);
            EXPECT_EQ(table->hubOf, first->hubOf);
            EXPECT_EQ(table->hubRows, first->hubRows);
            // The same links between its compact nodes, rebuilt over its nodes.
            std::vector<int32_t> compactPairs(c.pairs);
            for (int32_t& v : compactPairs) v = first->compactIndex(v);
            const auto rebuilt = rebuildLinkTable(*first, std::move(compactPairs), threads);
            EXPECT_EQ(rebuilt->entries, first->entries);
            EXPECT_EQ(rebuilt->oriented, first->oriented);
            EXPECT_EQ(rebuilt->hubRows, first->hubRows);
        }
        EXPECT_EQ(!first->hubRows.empty(), c.hubRows);
        EXPECT_EQ(first->bitWords != 0, c.bitRows);
    }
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
