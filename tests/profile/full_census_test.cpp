// The full 16-type census against a brute-force walk over every triple of small random
// networks (isolated declared nodes, nodes named only by self-links, labels), the type
// letters against fixed triads, and the 128-bit count of unlinked triples.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "core/census.h"
#include "core/full_census.h"
#include "fixtures.h"
#include "input/edge_list.h"

namespace velquor {
namespace {

using profiletest::SmallNet;

// Counts by the Holland-Leinhardt MAN digits (mutual, asymmetric, null pairs), which the
// first three characters of every type name spell, from a walk over all triples.
std::map<std::string, UInt128> walkByMan(const SmallNet& net) {
    std::vector<std::vector<bool>> adj(static_cast<size_t>(net.n), std::vector<bool>(static_cast<size_t>(net.n)));
    for (auto [a, b] : net.links)
        if (a != b) adj[static_cast<size_t>(a)][static_cast<size_t>(b)] = true;
    auto pairKind = [&](int a, int b) {  // 0 null, 1 asymmetric, 2 mutual
        return static_cast<int>(adj[static_cast<size_t>(a)][static_cast<size_t>(b)]) +
               static_cast<int>(adj[static_cast<size_t>(b)][static_cast<size_t>(a)]);
    };
    std::map<std::string, UInt128> counts;
    for (int i = 0; i < net.n; ++i)
        for (int j = i + 1; j < net.n; ++j)
            for (int k = j + 1; k < net.n; ++k) {
                int man[3] = {0, 0, 0};  // indexed by 2 - kind: mutual, asymmetric, null
                for (int kind : {pairKind(i, j), pairKind(i, k), pairKind(j, k)}) ++man[2 - kind];
                counts[std::to_string(man[0]) + std::to_string(man[1]) + std::to_string(man[2])] += 1;
            }
    return counts;
}

std::map<std::string, UInt128> censusByMan(const FullCensus& census) {
    std::map<std::string, UInt128> counts;
    for (int t = 0; t < kTriadTypeCount; ++t)
        if (census.counts[t] != 0) counts[std::string(kTriadTypeNames[t]).substr(0, 3)] += census.counts[t];
    return counts;
}

// The links as lines, every third one twice (a repeated link counts once).
std::string linkText(const SmallNet& net, bool labels) {
    std::string text;
    for (size_t x = 0; x < net.links.size(); ++x) {
        const auto [a, b] = net.links[x];
        const std::string line = labels ? "n" + std::to_string(a) + ",n" + std::to_string(b) + ",1.5\n"
                                        : std::to_string(a) + "\t" + std::to_string(b) + "\n";
        text += x % 3 == 0 ? line + line : line;
    }
    return text;
}

FullCensus censusOfText(const std::string& text, const EdgeListOptions& options, int threads) {
    EdgeList edges = parseEdgeList(text, options);
    const int32_t n = edges.nodeCount;
    const auto net = buildLinkTable(n, std::move(edges.pairs));
    return fullCensus(*net, n, threads);
}

// The walk sees the nodes the reader sees: declared ones, or those a line names.
SmallNet namedPart(const SmallNet& net) {
    std::vector<int> renumber(static_cast<size_t>(net.n), -1);
    SmallNet named;
    for (auto [a, b] : net.links)
        for (int v : {a, b})
            if (renumber[static_cast<size_t>(v)] < 0) renumber[static_cast<size_t>(v)] = named.n++;
    for (auto [a, b] : net.links) named.links.push_back({renumber[static_cast<size_t>(a)], renumber[static_cast<size_t>(b)]});
    return named;
}

TEST(FullCensus, UnconnectedTypesAndManGroupsAgreeWithTheWalk) {
    std::mt19937_64 rng(20261216);
    for (int round = 0; round < 60; ++round) {
        const int n = 3 + static_cast<int>(rng() % 14);
        const int linkedBelow = static_cast<int>(rng() % static_cast<uint64_t>(n + 1));
        const double p = 0.05 + 0.9 * static_cast<double>(rng() % 100) / 100.0;
        const SmallNet net = profiletest::randomSmallNet(rng, n, linkedBelow, p, 0.3);
        if (net.links.empty()) continue;
        // Three ways to name the nodes: integers with --nodes, integers alone, labels.
        const bool declared = round % 3 == 0, labels = round % 3 == 2;
        EdgeListOptions options;
        if (declared) options.declaredNodes = n;
        const SmallNet seen = declared ? net : namedPart(net);
        const std::map<std::string, UInt128> expected = walkByMan(seen);
        for (int threads : {1, 3}) {
            const FullCensus census = censusOfText(linkText(net, labels), options, threads);
            SCOPED_TRACE("round " + std::to_string(round) + ", threads " + std::to_string(threads));
            EXPECT_EQ(census.nodes, seen.n);
            std::map<std::string, UInt128> walked = expected;
            EXPECT_EQ(toDecimal(census.counts[0]), toDecimal(walked["003"]));
            EXPECT_EQ(toDecimal(census.counts[1]), toDecimal(walked["012"]));
            EXPECT_EQ(toDecimal(census.counts[2]), toDecimal(walked["102"]));
            EXPECT_TRUE(censusByMan(census) == expected);
        }
    }
}

// One triad per connected type, as NetworkX's triadic_census names them.
TEST(FullCensus, EachConnectedTypeHasItsCustomaryName) {
    struct Case {
        const char* type;
        const char* links;
    };
    const Case cases[] = {
        {"021D", "0 1\n0 2\n"},           {"021U", "1 0\n2 0\n"},           {"021C", "0 1\n1 2\n"},
        {"111D", "0 1\n1 0\n2 1\n"},      {"111U", "0 1\n1 0\n1 2\n"},      {"030T", "0 1\n1 2\n0 2\n"},
        {"030C", "0 1\n1 2\n2 0\n"},      {"201", "0 1\n1 0\n0 2\n2 0\n"},  {"120D", "0 1\n1 0\n2 0\n2 1\n"},
        {"120U", "0 1\n1 0\n0 2\n1 2\n"}, {"120C", "0 1\n1 0\n0 2\n2 1\n"}, {"210", "0 1\n1 0\n0 2\n2 0\n1 2\n"},
        {"300", "0 1\n1 0\n0 2\n2 0\n1 2\n2 1\n"},
    };
    for (const Case& c : cases) {
        const FullCensus census = censusOfText(c.links, EdgeListOptions{}, 1);
        for (int t = 0; t < kTriadTypeCount; ++t)
            EXPECT_EQ(toDecimal(census.counts[t]), kTriadTypeNames[t] == std::string(c.type) ? "1" : "0")
                << c.type << " counted as " << kTriadTypeNames[t];
    }
}

TEST(FullCensus, UnlinkedTriplesBeyond64Bits) {
    // 5,000,000 nodes: C(n, 3) = 20,833,320,833,335,000,000 > 2^64. One link 0 -> 1 makes
    // n - 2 one-link triples.
    EdgeListOptions options;
    options.declaredNodes = 5000000;
    const FullCensus census = censusOfText("0 1\n", options, 2);
    EXPECT_EQ(toDecimal(census.counts[1]), "4999998");
    EXPECT_EQ(toDecimal(census.counts[0]), "20833320833330000002");
    EXPECT_EQ(census.links, 1u);
}

TEST(FullCensus, TypesAndClassesCorrespondOneToOne) {
    std::array<int, kTriadTypeCount> seen{};
    for (int t = 0; t < kTriadTypeCount; ++t) ++seen[static_cast<size_t>(motifClassOfType(t))];
    EXPECT_EQ(seen[0], 3);  // 003, 012, 102
    for (int c = 1; c <= kClassCount; ++c) EXPECT_EQ(seen[static_cast<size_t>(c)], 1);
}

}  // namespace
}  // namespace velquor
