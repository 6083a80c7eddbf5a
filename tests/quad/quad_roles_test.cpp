// Four-node roles against the brute-force walk over every 4-node set (quad_oracle.h), which
// names each node's position from its own canonical form; and every position's column sum
// against the census's class count times the nodes holding the position.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>

#include "core/link_table.h"
#include "core/quad_census.h"
#include "core/quad_roles.h"
#include "quad_oracle.h"

namespace velquor {
namespace {

using Links = std::vector<std::pair<int, int>>;

std::shared_ptr<LinkTable> networkOf(int32_t n, const Links& links) {
    std::vector<int32_t> pairs;
    for (const auto& [from, to] : links) pairs.insert(pairs.end(), {from, to});
    return buildLinkTable(n, std::move(pairs));
}

// The roles of every node 0 .. n-1 by position name, zero rows for nodes without links.
std::vector<std::map<std::string, uint64_t>> rolesByName(int32_t n, const Links& links, int threads,
                                                         const LinkTable** table = nullptr) {
    static std::shared_ptr<LinkTable> kept;
    kept = networkOf(n, links);
    if (table) *table = kept.get();
    const std::vector<uint64_t> roles = quadRoles(*kept, threads);
    EXPECT_EQ(roles.size(), static_cast<size_t>(kept->activeCount()) * kQuadPositionCount);
    std::vector<std::map<std::string, uint64_t>> byName(static_cast<size_t>(n));
    for (int32_t c = 0; c < kept->activeCount(); ++c)
        for (int p = 0; p < kQuadPositionCount; ++p)
            if (const uint64_t count = roles[static_cast<size_t>(c) * kQuadPositionCount + p])
                byName[static_cast<size_t>(kept->nodeIds[static_cast<size_t>(c)])][quadPosition(p).name] = count;
    return byName;
}

std::string differences(const std::vector<std::map<std::string, uint64_t>>& got,
                        const std::vector<std::map<std::string, uint64_t>>& expected) {
    std::string s;
    for (size_t v = 0; v < expected.size() && s.size() < 2000; ++v) {
        std::map<std::string, std::pair<uint64_t, uint64_t>> both;
        for (const auto& [name, count] : got[v]) both[name].first = count;
        for (const auto& [name, count] : expected[v]) both[name].second = count;
        for (const auto& [name, counts] : both)
            if (counts.first != counts.second)
                s += " node " + std::to_string(v) + " " + name + ": " + std::to_string(counts.first) + " not " +
                     std::to_string(counts.second);
    }
    return s;
}

// Each position's sum over the nodes is its class count times the nodes holding it.
void expectColumnSumsMatchTheCensus(const LinkTable& net, int threads) {
    const std::vector<uint64_t> roles = quadRoles(net, threads);
    const QuadCounts census = quadCensus(net, 0, 1);
    std::vector<uint64_t> sums(kQuadPositionCount, 0);
    for (size_t x = 0; x < roles.size(); ++x) sums[x % kQuadPositionCount] += roles[x];
    for (int p = 0; p < kQuadPositionCount; ++p) {
        const QuadPositionInfo& info = quadPosition(p);
        ASSERT_EQ(UInt128{sums[p]}, census[info.classIndex] * static_cast<unsigned>(quadPositionOrbitSize(p)))
            << info.name;
    }
}

// The tables: 697 distinct names, every class's positions covering its four nodes once,
// and the position of each node of every labelled code as the oracle names it.
TEST(QuadRoles, PositionTablesAgreeWithTheCanonicalForm) {
    std::map<std::string, int> seen;
    std::vector<int> nodesOfClass(kQuadConnectedClassCount, 0);
    for (int p = 0; p < kQuadPositionCount; ++p) {
        const QuadPositionInfo& info = quadPosition(p);
        ASSERT_TRUE(seen.emplace(info.name, p).second) << info.name;
        ASSERT_EQ(quadPositionOrbitSize(p), static_cast<int>(info.nodes.size()));
        nodesOfClass[info.classIndex] += quadPositionOrbitSize(p);
        ASSERT_EQ(info.name, std::to_string(info.classIndex + 1) + ":" + quadClass(info.classIndex).representative + ":" +
                                 info.nodes);
    }
    for (int k = 0; k < kQuadConnectedClassCount; ++k) ASSERT_EQ(nodesOfClass[k], 4) << "class " << k + 1;
    for (int code = 0; code < kQuadCodeCount; ++code) {
        const testing::Adjacency a = testing::adjacencyOfCode(code);
        const bool connected = quadClass(quadClassOfCode(code)).connected;
        for (int x = 0; x < 4; ++x) {
            const int p = quadPositionOf(code, x);
            if (!connected) {
                ASSERT_EQ(p, -1) << "code " << code;
                continue;
            }
            ASSERT_GE(p, 0) << "code " << code;
            ASSERT_EQ(quadPosition(p).name, testing::positionName(a, x)) << "code " << code << " node " << x;
        }
    }
}

// Every labelled graph on four nodes, its nodes numbered apart (isolated nodes between).
TEST(QuadRoles, EveryLabelledGraphOnFourNodes) {
    const int spread[4] = {0, 2, 3, 6};
    for (int code = 0; code < kQuadCodeCount; ++code) {
        const testing::Adjacency a = testing::adjacencyOfCode(code);
        Links links;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (a[i][j]) links.emplace_back(spread[i], spread[j]);
        const auto expected = testing::walkAllQuadPositions(7, links);
        const auto got = rolesByName(7, links, 1 + code % 2);
        ASSERT_EQ(got, expected) << "code " << code << differences(got, expected);
    }
}

// Random networks of 5 to 13 nodes with every share of mutual pairs and self-links, on
// 1 to 3 threads; and their column sums against the census.
TEST(QuadRoles, RandomNetworksAgreeWithTheWalk) {
    std::mt19937_64 rng(20261217);
    for (int round = 0; round < 1200; ++round) {
        const int n = 5 + static_cast<int>(rng() % 9);
        const double p = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
        const double mutual = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        Links links;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (std::uniform_real_distribution<double>(0, 1)(rng) >= p) continue;
                const bool both = std::uniform_real_distribution<double>(0, 1)(rng) < mutual;
                const bool forward = both || rng() % 2;
                if (forward) links.emplace_back(i, j);
                if (both || !forward) links.emplace_back(j, i);
            }
        if (rng() % 4 == 0) links.emplace_back(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        const int threads = 1 + round % 3;
        const LinkTable* net = nullptr;
        const auto got = rolesByName(n, links, threads, &net);
        const auto expected = testing::walkAllQuadPositions(n, links);
        ASSERT_EQ(got, expected) << "round " << round << differences(got, expected);
        expectColumnSumsMatchTheCensus(*net, threads);
    }
}

// Networks of 30 to 40 nodes with two hubs and a dense mutual core: the degree order,
// cliques and cycles through hubs, and counts credited from several threads at once.
TEST(QuadRoles, NetworksWithHubsAgreeWithTheWalk) {
    std::mt19937_64 rng(11);
    for (int round = 0; round < 12; ++round) {
        const int n = 30 + static_cast<int>(rng() % 11);
        Links links;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i == j) continue;
                const bool hub = i < 2 || j < 2, core = i < 10 && j < 10;
                if (rng() % (hub ? 3 : core ? 2 : 12) == 0) links.emplace_back(i, j);
            }
        const auto expected = testing::walkAllQuadPositions(n, links);
        for (const int threads : {1, 2, 5}) {
            const auto got = rolesByName(n, links, threads);
            ASSERT_EQ(got, expected) << "round " << round << " threads " << threads << differences(got, expected);
        }
    }
}

// A hub with links to 3,000 leaves and one link among them: counts beyond 2^32, exact.
TEST(QuadRoles, HubCountsBeyond32BitsAreExact) {
    const int leaves = 3000;
    Links links;
    for (int v = 1; v <= leaves; ++v) links.emplace_back(0, v);
    links.emplace_back(1, 2);
    const auto roles = rolesByName(leaves + 1, links, 2);
    const uint64_t l = leaves;
    const std::string star = testing::positionName(testing::adjacencyOfCode(0xE00), 0);    // 0 -> 1, 2, 3
    const std::string tailed = testing::positionName(testing::adjacencyOfCode(0xE80), 0);  // and 1 -> 2
    EXPECT_EQ(roles[0].at(star), l * (l - 1) * (l - 2) / 6 - (l - 2));
    EXPECT_GT(roles[0].at(star), uint64_t{1} << 32);
    EXPECT_EQ(roles[0].at(tailed), l - 2);
    EXPECT_EQ(roles[3].size(), 2u);  // a leaf apart from the linked pair: paths and stars only
}

// Where a count could pass 2^64 the count is refused before any memory for it is taken.
TEST(QuadRoles, CountsThatCouldOverflowAreRefused) {
    const int leaves = 4900000;
    std::vector<int32_t> pairs;
    pairs.reserve(2 * static_cast<size_t>(leaves));
    for (int v = 1; v <= leaves; ++v) pairs.insert(pairs.end(), {0, v});
    const auto net = buildLinkTable(leaves + 1, std::move(pairs));
    EXPECT_THROW(quadRoles(*net, 1), std::overflow_error);
}

}  // namespace
}  // namespace velquor
