// The 4-node census against the brute-force walk over every 4-node set, and its exact
// 128-bit counts where 64 bits overflow.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "core/link_table.h"
#include "core/quad_census.h"
#include "quad_oracle.h"

namespace velquor {
namespace {

using Links = std::vector<std::pair<int, int>>;

QuadCounts census(int32_t n, const Links& links, uint64_t nodeCount, int threads) {
    std::vector<int32_t> pairs;
    for (const auto& [from, to] : links) pairs.insert(pairs.end(), {from, to});
    const auto net = buildLinkTable(n, std::move(pairs));
    return quadCensus(*net, nodeCount, threads);
}

int classOfLinks(const Links& links) {
    testing::Adjacency a{};
    for (const auto& [from, to] : links) a[from][to] = true;
    return testing::classIndexOfForm(testing::canonicalForm(a));
}

std::string differences(const QuadCounts& got, const QuadCounts& expected) {
    std::string s;
    for (int k = 0; k < kQuadClassCount; ++k)
        if (got[k] != expected[k])
            s += " class " + std::to_string(k + 1) + ": " + toDecimal(got[k]) + " not " + toDecimal(expected[k]);
    return s;
}

// Every labelled graph on four nodes, alone and among three isolated nodes.
TEST(QuadCensus, EveryLabelledGraphOnFourNodes) {
    for (int code = 0; code < kQuadCodeCount; ++code) {
        const testing::Adjacency a = testing::adjacencyOfCode(code);
        Links links;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (a[i][j]) links.emplace_back(i, j);
        QuadCounts expected{};
        expected[classOfLinks(links)] = 1;
        ASSERT_EQ(census(4, links, 4, 1), expected) << "code " << code;
        ASSERT_EQ(census(4, links, 7, 1), testing::walkAllQuads(7, links)) << "code " << code;
    }
}

// Random networks of 5 to 18 nodes with every share of mutual pairs, isolated nodes and
// self-links, on 1, 2 and 3 threads.
TEST(QuadCensus, RandomNetworksAgreeWithTheWalk) {
    std::mt19937_64 rng(20261216);
    for (int round = 0; round < 1200; ++round) {
        const int n = 5 + static_cast<int>(rng() % 14);
        const int isolated = static_cast<int>(rng() % 4);
        const double p = std::uniform_real_distribution<double>(0.02, 0.95)(rng);
        const double mutual = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        Links links;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (std::uniform_real_distribution<double>(0, 1)(rng) >= p) continue;
                const bool both = std::uniform_real_distribution<double>(0, 1)(rng) < mutual;
                if (both || rng() % 2) links.emplace_back(i, j);
                if (both || links.empty() || links.back() != std::make_pair(i, j)) links.emplace_back(j, i);
            }
        if (rng() % 4 == 0) links.emplace_back(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        const int total = n + isolated;
        const QuadCounts expected = testing::walkAllQuads(total, links);
        const QuadCounts got = census(n, links, static_cast<uint64_t>(total), 1 + round % 3);
        ASSERT_EQ(got, expected) << "round " << round << differences(got, expected);
    }
}

// Networks of 30 to 40 nodes with two hubs and dense mutual cores, where the degree order,
// cliques and cycles through hubs matter.
TEST(QuadCensus, NetworksWithHubsAgreeWithTheWalk) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 24; ++round) {
        const int n = 30 + static_cast<int>(rng() % 11);
        Links links;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i == j) continue;
                const bool hub = i < 2 || j < 2, core = i < 10 && j < 10;
                const uint64_t odds = hub ? 3 : core ? 2 : 12;
                if (rng() % odds == 0) links.emplace_back(i, j);
            }
        const QuadCounts expected = testing::walkAllQuads(n, links);
        for (const int threads : {1, 2, 5}) {
            const QuadCounts got = census(n, links, static_cast<uint64_t>(n), threads);
            ASSERT_EQ(got, expected) << "round " << round << " threads " << threads << differences(got, expected);
        }
    }
}

// The shares of K = 1 .. 5 ranks (on 1 or 2 threads each, more ranks than top nodes
// included) give the census, in any order of the shares; a rank outside the ranks and
// words that are not whole shares are refused.
TEST(QuadCensus, RankSharesGiveTheCensus) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 40; ++round) {
        const int n = 3 + static_cast<int>(rng() % 30);
        Links links;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j && rng() % (i < 2 || j < 2 ? 3 : 7) == 0) links.emplace_back(i, j);
        std::vector<int32_t> pairs;
        for (const auto& [from, to] : links) pairs.insert(pairs.end(), {from, to});
        const auto net = buildLinkTable(n, std::move(pairs));
        const QuadCounts expected = quadCensus(*net, static_cast<uint64_t>(n) + 2, 1);
        for (int ranks = 1; ranks <= 5; ++ranks) {
            std::vector<uint64_t> words;
            for (int rank = ranks - 1; rank >= 0; --rank) {
                const std::vector<uint64_t> share = quadCensusShare(*net, {rank, ranks, 1 + rank % 2});
                ASSERT_EQ(share.size(), quadCensusShareWords());
                words.insert(words.end(), share.begin(), share.end());
            }
            const QuadCounts got = quadCensusOfShares(*net, static_cast<uint64_t>(n) + 2, words);
            ASSERT_EQ(got, expected) << "round " << round << ", " << ranks << " ranks" << differences(got, expected);
        }
    }
    const auto net = buildLinkTable(3, {0, 1, 1, 2});
    EXPECT_THROW(quadCensusShare(*net, {2, 2, 1}), std::invalid_argument);
    EXPECT_THROW(quadCensusOfShares(*net, 3, std::vector<uint64_t>(quadCensusShareWords() + 1)), std::invalid_argument);
}

UInt128 choose(UInt128 n, int k) {
    UInt128 r = 1;
    for (int x = 0; x < k; ++x) r = r * (n - static_cast<unsigned>(x)) / static_cast<unsigned>(x + 1);
    return n < static_cast<unsigned>(k) ? 0 : r;
}

// A hub with links to 4,000,000 leaves and from 4,000,000 others (one link among them:
// 1 -> 2) and 1,000 isolated nodes: the stars of two links out and one in, C(P, 2) P - P,
// exceed 2^64, and so do the empty sets.
TEST(QuadCensus, HubOfMillionsOfLeavesIsCountedExactly) {
    const int32_t half = 4000000;
    const UInt128 p = static_cast<unsigned>(half), iso = 1000, others = 2 * p + iso;
    Links links;
    links.reserve(2 * static_cast<size_t>(half) + 1);
    for (int v = 1; v <= half; ++v) links.emplace_back(0, v);
    for (int v = half + 1; v <= 2 * half; ++v) links.emplace_back(v, 0);
    links.emplace_back(1, 2);
    QuadCounts expected{};
    expected[classOfLinks({{0, 1}, {0, 2}, {0, 3}})] = choose(p, 3) - (p - 2);
    expected[classOfLinks({{0, 1}, {0, 2}, {3, 0}})] = choose(p, 2) * p - p;
    expected[classOfLinks({{0, 1}, {2, 0}, {3, 0}})] = p * choose(p, 2);
    expected[classOfLinks({{1, 0}, {2, 0}, {3, 0}})] = choose(p, 3);
    expected[classOfLinks({{0, 1}, {0, 2}, {0, 3}, {1, 2}})] = p - 2;
    expected[classOfLinks({{0, 1}, {0, 2}, {3, 0}, {1, 2}})] = p;
    expected[classOfLinks({{0, 1}, {0, 2}, {1, 2}})] = iso;
    expected[classOfLinks({{0, 1}, {0, 2}})] = (choose(p, 2) - 1) * iso;
    expected[classOfLinks({{0, 1}, {2, 0}})] = p * p * iso;
    expected[classOfLinks({{1, 0}, {2, 0}})] = choose(p, 2) * iso;
    expected[classOfLinks({{0, 1}})] = 2 * p * choose(iso, 2) + choose(others - 2, 2);
    expected[classOfLinks({})] = choose(iso, 3) + choose(others, 4) - choose(others - 2, 2);
    ASSERT_GT(expected[classOfLinks({{0, 1}, {0, 2}, {3, 0}})], UInt128{UINT64_MAX});
    const QuadCounts got = census(2 * half + 1, links, static_cast<uint64_t>(2 * half) + 1001, 2);
    EXPECT_EQ(got, expected) << differences(got, expected);
}

// A 3-cycle and a mutual pair among 10^9 nodes: every count with three or four other
// nodes exceeds 2^64.
TEST(QuadCensus, BillionNodesAreCountedExactly) {
    const UInt128 n = 1000000000, rest = n - 5;
    QuadCounts expected{};
    expected[classOfLinks({{0, 1}, {1, 2}, {2, 0}})] = n - 3;
    expected[classOfLinks({{0, 1}, {2, 3}, {3, 2}})] = 3;
    expected[classOfLinks({{0, 1}})] = 3 * 2 * rest + 3 * choose(rest, 2);
    expected[classOfLinks({{0, 1}, {1, 0}})] = 3 * rest + choose(rest, 2);
    expected[classOfLinks({})] = choose(rest, 4) + 3 * choose(rest, 3) + 2 * choose(rest, 3) + 6 * choose(rest, 2);
    const QuadCounts got = census(5, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 3}}, 1000000000, 2);
    EXPECT_EQ(got, expected) << differences(got, expected);
}

}  // namespace
}  // namespace velquor
