// Per-node roles: the role table against its drawings and the tests' own derivation, and
// the counts against the tests' per-node walk (role_oracle.h), the census's class counts,
// and themselves over thread counts and ranges of first nodes; and the heap of a count, which
// does not grow with threads beyond the processors.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "core/census.h"
#include "core/link_table.h"
#include "core/roles.h"
#include "core/threads.h"
#include "input/readers.h"
#include "role_oracle.h"
#include "heap_peak.h"

namespace velquor {
namespace {

using testing::DenseNet;
using testing::Triad;

// A network both as the walk reads it and as the count reads it.
struct Fixture {
    DenseNet dense;
    std::vector<int32_t> pairs;
    std::shared_ptr<LinkTable> net;
};

Fixture fromPairs(int n, std::vector<int32_t> pairs) {
    Fixture f;
    f.dense.n = n;
    f.dense.bytes.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    for (size_t x = 0; x + 1 < pairs.size(); x += 2)
        f.dense.bytes[static_cast<size_t>(pairs[x]) * static_cast<size_t>(n) + static_cast<size_t>(pairs[x + 1])] = 1;
    f.pairs = pairs;
    f.net = buildLinkTable(n, std::move(pairs));
    return f;
}

// Each node pair linked with probability p, both ways with probability `mutual` (else
// one way, either direction), each node linked to itself with probability `self`. Every
// link is listed once more with probability 0.1, as files repeat links.
Fixture randomFixture(std::mt19937_64& rng, int n, double p, double mutual, double self) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<int32_t> pairs;
    auto add = [&](int from, int to) {
        for (int copies = u(rng) < 0.1 ? 2 : 1; copies > 0; --copies) pairs.insert(pairs.end(), {from, to});
    };
    for (int x = 0; x < n; ++x) {
        if (u(rng) < self) add(x, x);
        for (int y = x + 1; y < n; ++y) {
            if (u(rng) >= p) continue;
            if (u(rng) < mutual) {
                add(x, y);
                add(y, x);
            } else {
                u(rng) < 0.5 ? add(x, y) : add(y, x);
            }
        }
    }
    return fromPairs(n, std::move(pairs));
}

Fixture readFixture(const std::string& name) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    EXPECT_EQ(readLinkPairs(std::string(VELQUOR_TEST_DATA) + "/" + name, pairs, n), ReadOutcome::Filled) << name;
    return fromPairs(n, std::move(pairs));
}

// The walk's counts of the active nodes, in compact order.
std::vector<uint64_t> expectedRoles(const Fixture& f) {
    const std::vector<uint64_t> byNode = testing::oracleNodeRoles(f.dense);
    std::vector<uint64_t> compact;
    for (int32_t id : f.net->nodeIds)
        compact.insert(compact.end(), byNode.begin() + static_cast<ptrdiff_t>(id) * kRoleCount,
                       byNode.begin() + static_cast<ptrdiff_t>(id + 1) * kRoleCount);
    return compact;
}

// The counts of countRolesRange over the ranges split at `cuts` (increasing).
std::vector<uint64_t> rangeSum(const Network& net, const std::vector<uint32_t>& cuts) {
    std::vector<uint64_t> roles;
    uint32_t lo = 0;
    for (uint32_t cut : cuts) {
        countRolesRange(net, lo, cut, roles);
        lo = cut;
    }
    countRolesRange(net, lo, static_cast<uint32_t>(net.activeCount()), roles);
    return roles;
}

std::vector<uint32_t> randomCuts(std::mt19937_64& rng, uint32_t active) {
    std::set<uint32_t> cuts;
    for (int x = static_cast<int>(rng() % 4); x > 0; --x) cuts.insert(static_cast<uint32_t>(rng() % (active + 1)));
    return {cuts.begin(), cuts.end()};
}

// ---- the role table --------------------------------------------------------------------

// A drawing such as "[a] → b → c, [a] → c": chains of nodes a, b, c (0, 1, 2) and arrows
// separated by blanks, chains separated by ", ", the marked node in brackets.
bool parseDrawing(const std::string& text, Triad& triad, int& marked) {
    marked = -1;
    std::string chain;
    std::stringstream chains(text);
    while (std::getline(chains, chain, ',')) {
        std::stringstream tokens(chain);
        std::string token, arrow;
        int previous = -1;
        while (tokens >> token) {
            if (token == "→" || token == "←" || token == "↔") {
                if (previous < 0 || !arrow.empty()) return false;
                arrow = token;
                continue;
            }
            const bool bracketed = token.size() == 3 && token[0] == '[' && token[2] == ']';
            const char letter = bracketed ? token[1] : token.size() == 1 ? token[0] : '?';
            if (letter < 'a' || letter > 'c') return false;
            const int node = letter - 'a';
            if (bracketed) {
                if (marked >= 0 && marked != node) return false;
                marked = node;
            }
            if (!arrow.empty()) {
                if (arrow != "←") triad.link[previous][node] = true;
                if (arrow != "→") triad.link[node][previous] = true;
                arrow.clear();
            } else if (previous >= 0) {
                return false;
            }
            previous = node;
        }
        if (!arrow.empty()) return false;
    }
    return marked >= 0;
}

TEST(RoleTable, DrawingsNamesAndClassesAgreeWithTheDerivedPositions) {
    ASSERT_EQ(testing::oracleRoleTotal(), kRoleCount);
    std::set<std::string> names;
    for (int r = 0; r < kRoleCount; ++r) {
        Triad triad;
        int marked = -1;
        ASSERT_TRUE(parseDrawing(roleDrawing(r), triad, marked)) << r << ": " << roleDrawing(r);
        EXPECT_EQ(testing::oracleRole(triad, marked), r) << r << ": " << roleDrawing(r);
        EXPECT_EQ(roleInfo(r).motifClass, testing::oracleClassOfRole(r)) << r;
        EXPECT_EQ(roleOrbitSize(r), testing::oracleOrbitSize(r)) << r;
        const std::string name = roleInfo(r).name;
        EXPECT_EQ(name.rfind(std::string(triadTypeName(roleInfo(r).motifClass)) + " ", 0), 0u) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

TEST(RoleTable, NumbersOutsideTheTableHaveNoRole) {
    for (int r : {-1, kRoleCount, 1000}) {
        EXPECT_EQ(roleInfo(r).motifClass, 0) << r;
        EXPECT_STREQ(roleInfo(r).name, "") << r;
        EXPECT_STREQ(roleDrawing(r), "") << r;
        EXPECT_EQ(roleOrbitSize(r), 0) << r;
    }
    const int outside[][2] = {{-1, 0}, {512, 0}, {200, -1}, {200, 3}, {200 | 256, 0}, {200 | 16, 1}, {200 | 1, 2}};
    for (const auto& c : outside) EXPECT_EQ(roleOfPosition(c[0], c[1]), -1) << c[0] << " " << c[1];
}

// All 64 link patterns of three labelled nodes, at each of the three positions.
TEST(RoleTable, EveryLinkPatternAndPositionHasTheWalksRole) {
    const int from[6] = {0, 0, 1, 1, 2, 2}, to[6] = {1, 2, 0, 2, 0, 1};
    const int weight[6] = {128, 64, 32, 8, 4, 2};
    for (int bits = 0; bits < 64; ++bits) {
        Triad triad;
        int code = 0;
        for (int b = 0; b < 6; ++b)
            if (bits >> b & 1) {
                triad.link[from[b]][to[b]] = true;
                code += weight[b];
            }
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(roleOfPosition(code, x), testing::oracleRole(triad, x)) << code << " " << x;
    }
}

// ---- the counts ------------------------------------------------------------------------

// Seeded random networks of 3 to 40 nodes, sparse to complete, through the count on one
// and on three threads and through countRolesRange over a random split.
TEST(Roles, RandomNetworksMatchTheWalk) {
    const double densities[] = {0.02, 0.08, 0.2, 0.45, 0.8, 1.0};
    const double mutuals[] = {0.0, 0.3, 1.0};
    for (uint64_t seed = 1; seed <= 1200; ++seed) {
        std::mt19937_64 rng(seed);
        const int n = 3 + static_cast<int>(rng() % 38);
        const Fixture f = randomFixture(rng, n, densities[rng() % 6], mutuals[rng() % 3], seed % 3 == 0 ? 0.2 : 0.0);
        const std::vector<uint64_t> expected = expectedRoles(f);
        ASSERT_EQ(countRoles(*f.net, 1), expected) << "seed " << seed;
        ASSERT_EQ(countRoles(*f.net, 3), expected) << "seed " << seed;
        const std::vector<uint32_t> cuts = randomCuts(rng, static_cast<uint32_t>(f.net->activeCount()));
        ASSERT_EQ(rangeSum(*f.net, cuts), expected) << "seed " << seed << ", " << cuts.size() << " cuts";
    }
}

// Seeded random sparse networks of 300 to 450 nodes, which the link table holds without
// dense bit rows (so whole-network counts list closed triples in degree order), each
// with a small dense cluster at a random place for closed triples of every kind.
TEST(Roles, RandomSparseNetworksMatchTheWalk) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 rng(seed * 104729);
        const int n = 300 + static_cast<int>(rng() % 151);
        Fixture f = randomFixture(rng, n, (0.8 + static_cast<double>(rng() % 100) / 100.0 * 1.2) / n, 0.3, 0.05);
        const int cluster = static_cast<int>(rng() % static_cast<uint64_t>(n - 10));
        std::vector<int32_t> pairs = f.pairs;
        for (int x = cluster; x < cluster + 10; ++x)
            for (int y = cluster; y < cluster + 10; ++y)
                if (x != y && rng() % 3 == 0) pairs.insert(pairs.end(), {x, y});
        f = fromPairs(n, std::move(pairs));
        ASSERT_EQ(f.net->bitWords, 0u) << "seed " << seed << ": the fixture is meant to be sparse";
        const std::vector<uint64_t> expected = expectedRoles(f);
        ASSERT_EQ(countRoles(*f.net, 1), expected) << "seed " << seed;
        ASSERT_EQ(countRoles(*f.net, 2), expected) << "seed " << seed;
        const std::vector<uint32_t> cuts = randomCuts(rng, static_cast<uint32_t>(f.net->activeCount()));
        ASSERT_EQ(rangeSum(*f.net, cuts), expected) << "seed " << seed << ", " << cuts.size() << " cuts";
    }
}

// Sparse networks of several hundred nodes, where closed triples are found by the list
// scans, the searches in long lists and the hub rows instead of dense bit rows: few
// random links, a few hubs linked to many nodes, some nodes of middling degree and a
// small cluster dense with closed triples.
TEST(Roles, SparseNetworksWithHubsMatchTheWalk) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        std::mt19937_64 rng(seed);
        const int n = 500 + static_cast<int>(rng() % 300);
        std::vector<int32_t> pairs;
        std::uniform_int_distribution<int> node(0, n - 1);
        for (int x = 0; x < n / 2; ++x) pairs.insert(pairs.end(), {node(rng), node(rng)});
        for (int hub = 0; hub < 3; ++hub)
            for (int x = 0; x < n / 6; ++x) {
                const int other = node(rng);
                x % 3 == 0 ? pairs.insert(pairs.end(), {hub, other, other, hub})
                           : pairs.insert(pairs.end(), {other, hub});
            }
        for (int middling = 10; middling < 20; ++middling)
            for (int x = 0; x < 40; ++x) pairs.insert(pairs.end(), {middling * 7, node(rng)});
        for (int x = 40; x < 70; ++x)
            for (int y = 40; y < 70; ++y)
                if (x != y && rng() % 4 == 0) pairs.insert(pairs.end(), {x, y});
        const Fixture f = fromPairs(n, std::move(pairs));
        ASSERT_EQ(f.net->bitWords, 0u) << "the fixture is meant to be sparse";
        ASSERT_FALSE(f.net->hubOf.empty()) << "the fixture is meant to have hub rows";
        const std::vector<uint64_t> expected = expectedRoles(f);
        EXPECT_EQ(countRoles(*f.net, 1), expected) << "seed " << seed;
        EXPECT_EQ(countRoles(*f.net, 2), expected) << "seed " << seed;
        EXPECT_EQ(rangeSum(*f.net, randomCuts(rng, static_cast<uint32_t>(f.net->activeCount()))), expected);
    }
}

TEST(Roles, RealNetworksMatchTheWalkOnAnyThreadCount) {
    for (const char* name : {"florida-bay-wet.txt", "ecoli-transcription.txt", "celegans-neural.txt"}) {
        const Fixture f = readFixture(name);
        const std::vector<uint64_t> expected = expectedRoles(f);
        for (int threads : {1, 2, 5, 16}) EXPECT_EQ(countRoles(*f.net, threads), expected) << name << ", " << threads;
        const uint32_t a = static_cast<uint32_t>(f.net->activeCount());
        EXPECT_EQ(rangeSum(*f.net, {a / 7, a / 2, a / 2 + 1, a - 3}), expected) << name;
    }
}

// Each worker holds a row per node: past the processors, more threads add none, for the
// whole count and for a rank's share of a distributed run alike.
TEST(Roles, HeapDoesNotGrowWithThreadsBeyondTheProcessors) {
    if (!heapPeakMeasured()) GTEST_SKIP() << "thread-sanitized build: its runtime's allocation functions cannot be replaced";
    const int n = 20000;
    std::vector<int32_t> pairs;
    for (int v = 0; v < n; ++v)
        for (int step : {1, 2, 7}) pairs.insert(pairs.end(), {v, (v + step) % n});
    const auto net = buildLinkTable(n, std::move(pairs));
    const int processors = availableProcessors();
    struct Case {
        const char* what;
        std::function<std::vector<uint64_t>(int threads)> count;
    };
    const std::vector<Case> cases = {
        {"whole network", [&](int threads) { return countRoles(*net, threads); }},
        {"share 1 of 3", [&](int threads) { return countRolesShare(*net, {1, 3, threads}); }},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> few, many;
        const int64_t atProcessors = peakHeapOf([&] { few = c.count(processors); });
        const int64_t beyond = peakHeapOf([&] { many = c.count(16 * processors + 16); });
        EXPECT_EQ(many, few) << c.what;
        EXPECT_LT(beyond, atProcessors + atProcessors / 4) << c.what;
    }
}

// The census's class counts of the network less the links of node `gone`.
ClassCounts classesWithout(const Fixture& f, int32_t gone) {
    std::vector<int32_t> kept;
    for (size_t x = 0; x + 1 < f.pairs.size(); x += 2)
        if (f.pairs[x] != gone && f.pairs[x + 1] != gone) kept.insert(kept.end(), {f.pairs[x], f.pairs[x + 1]});
    return classify(countCodes(*buildLinkTable(f.dense.n, std::move(kept))));
}

// A node's counts over a class's positions are the class triples it takes part in (the
// class count less that of the network without its links); over all nodes, a position's
// counts are the class count times the nodes of the class holding it.
void expectCensusAgrees(const Fixture& f, const std::string& label) {
    const std::vector<uint64_t> roles = countRoles(*f.net, 2);
    const ClassCounts classes = classify(countCodes(*f.net));
    std::vector<uint64_t> byRole(kRoleCount, 0);
    for (int32_t v = 0; v < f.net->activeCount(); ++v) {
        const ClassCounts without = classesWithout(f, f.net->nodeIds[static_cast<size_t>(v)]);
        std::vector<uint64_t> byClass(kClassCount, 0);
        for (int r = 0; r < kRoleCount; ++r) {
            const uint64_t count = roles[static_cast<size_t>(v) * kRoleCount + static_cast<size_t>(r)];
            byClass[static_cast<size_t>(roleInfo(r).motifClass - 1)] += count;
            byRole[static_cast<size_t>(r)] += count;
        }
        for (int c = 0; c < kClassCount; ++c)
            ASSERT_EQ(byClass[static_cast<size_t>(c)],
                      static_cast<uint64_t>(classes[static_cast<size_t>(c)] - without[static_cast<size_t>(c)]))
                << label << ", node " << v << ", class " << c + 1;
    }
    for (int r = 0; r < kRoleCount; ++r)
        EXPECT_EQ(byRole[static_cast<size_t>(r)],
                  static_cast<uint64_t>(classes[static_cast<size_t>(roleInfo(r).motifClass - 1)]) *
                      static_cast<uint64_t>(roleOrbitSize(r)))
            << label << ", role " << r;
}

TEST(Roles, CountsAddUpToTheCensusClasses) {
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        std::mt19937_64 rng(seed * 7919);
        const int n = 3 + static_cast<int>(rng() % 38);
        const double p = 0.05 + 0.95 * static_cast<double>(rng() % 100) / 100.0;
        expectCensusAgrees(randomFixture(rng, n, p, 0.3, 0.1), "seed " + std::to_string(seed));
    }
    for (const char* name : {"florida-bay-wet.txt", "ecoli-transcription.txt"})
        expectCensusAgrees(readFixture(name), name);
}

TEST(Roles, RangesAreClampedAddIntoTheirVectorAndSplitAnywhere) {
    std::mt19937_64 rng(42);
    const Fixture f = randomFixture(rng, 30, 0.3, 0.3, 0.1);
    const std::vector<uint64_t> whole = countRoles(*f.net, 1);
    const uint32_t a = static_cast<uint32_t>(f.net->activeCount());

    std::vector<uint64_t> roles;
    countRolesRange(*f.net, 5, 3, roles);
    EXPECT_EQ(roles, std::vector<uint64_t>(whole.size(), 0)) << "an empty range only sizes the vector";
    countRolesRange(*f.net, a, a + 10, roles);
    EXPECT_EQ(roles, std::vector<uint64_t>(whole.size(), 0)) << "a range past the nodes adds nothing";

    roles.assign(whole.size(), 1);
    countRolesRange(*f.net, 0, 1u << 30, roles);
    for (size_t x = 0; x < whole.size(); ++x) ASSERT_EQ(roles[x], whole[x] + 1) << x;

    std::vector<uint32_t> everyNode;
    for (uint32_t v = 1; v < a; ++v) everyNode.push_back(v);
    EXPECT_EQ(rangeSum(*f.net, everyNode), whole);
}

TEST(Roles, NetworksWithoutConnectedTriples) {
    struct Case {
        const char* name;
        int n;
        std::vector<int32_t> pairs;
    };
    const Case cases[] = {
        {"no links", 5, {}},
        {"self-links only", 4, {0, 0, 2, 2, 3, 3}},
        {"one mutual pair and a self-link", 4, {0, 1, 1, 0, 3, 3}},
        {"a matching", 6, {0, 1, 2, 3, 5, 4}},
    };
    for (const Case& c : cases) {
        const Fixture f = fromPairs(c.n, c.pairs);
        const size_t size = static_cast<size_t>(f.net->activeCount()) * kRoleCount;
        EXPECT_EQ(countRoles(*f.net, 2), std::vector<uint64_t>(size, 0)) << c.name;
        EXPECT_EQ(rangeSum(*f.net, {1}), std::vector<uint64_t>(size, 0)) << c.name;
    }
}

}  // namespace
}  // namespace velquor
