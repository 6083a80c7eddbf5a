// The null model: every randomised network keeps each node's in-, out- and mutual degree and
// the real network's nodes; it is a function of (seed, index, switches per link) only; and on
// small networks whose degree-preserving relatives can all be listed, the sampled networks are
// uniform over them (chi-square at a fixed seed).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <stdexcept>

#include "core/link_table.h"
#include "random/null_model.h"
#include "random/rng.h"
#include "random_fixtures.h"

namespace velquor {
namespace {

using testing::Links;

// n nodes: each pair one-way up, one-way down or mutual with small probabilities; node n-3
// active by a self-link alone, node n-2 not active.
std::shared_ptr<const Network> randomNetwork(int n, uint64_t seed) {
    Rng rng(seed);
    Links links{{n - 3, n - 3}};
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (i >= n - 3 || j == n - 3 || j == n - 2) continue;
            const uint64_t r = rng.below(100);
            if (r < 6 || r >= 96) links.emplace_back(i, j);
            if ((r >= 6 && r < 12) || r >= 96) links.emplace_back(j, i);
        }
    }
    return testing::networkOf(n, links);
}

struct Case {
    const char* name;
    std::shared_ptr<const Network> net;
};

std::vector<Case> degreeCases() {
    return {{"random 60", randomNetwork(60, 1)},
            {"random 200", randomNetwork(200, 2)},
            {"ecoli", testing::dataNetwork("ecoli-transcription.txt")},
            {"celegans", testing::dataNetwork("celegans-neural.txt")},
            {"florida", testing::dataNetwork("florida-bay-wet.txt")}};
}

TEST(NullModel, KeepsEveryDegreeAndTheNodes) {
    for (const Case& c : degreeCases()) {
        const Network& real = *c.net;
        const NullModel model(real);
        for (uint64_t index : {0, 1}) {
            SwitchStats stats;
            const auto net = randomiseNetwork(real, 9, index, 5.0, &stats);
            EXPECT_EQ(net->nodeCount, real.nodeCount) << c.name;
            EXPECT_EQ(net->nodeIds, real.nodeIds) << c.name;
            EXPECT_EQ(testing::degreesOf(*net), testing::degreesOf(real)) << c.name;
            EXPECT_EQ(stats.trials, model.trialsFor(5.0)) << c.name;
            EXPECT_EQ(stats.trials, static_cast<uint64_t>(std::llround(5.0 * static_cast<double>(testing::linksOf(real).size()))));
            EXPECT_GT(stats.accepted, stats.trials / 10) << c.name;
            EXPECT_NE(testing::linksOf(*net), testing::linksOf(real)) << c.name;
        }
    }
}

// After ten switches per link most links have moved (a switch that was counted but not made,
// or made only in the pair set, would leave them).
TEST(NullModel, MovesMostLinks) {
    const auto real = testing::dataNetwork("ecoli-transcription.txt");
    const Links before = testing::linksOf(*real), after = testing::linksOf(*randomiseNetwork(*real, 3, 0, 10.0));
    size_t kept = 0;
    for (const auto& link : after) kept += std::binary_search(before.begin(), before.end(), link) ? 1 : 0;
    EXPECT_LT(kept, before.size() / 4);
}

TEST(NullModel, DependsOnSeedIndexAndSwitchesOnly) {
    const auto real = randomNetwork(80, 4);
    const NullModel model(*real);
    Randomiser reused(model);
    const Links first = testing::linksOf(*reused.run(5, 1, 3.0));
    const Links second = testing::linksOf(*reused.run(5, 0, 3.0));
    EXPECT_EQ(testing::linksOf(*randomiseNetwork(*real, 5, 0, 3.0)), second);  // no state kept between runs
    EXPECT_EQ(testing::linksOf(*randomiseNetwork(*real, 5, 1, 3.0)), first);
    EXPECT_NE(first, second);
    EXPECT_NE(testing::linksOf(*randomiseNetwork(*real, 6, 0, 3.0)), second);
    EXPECT_NE(testing::linksOf(*randomiseNetwork(*real, 5, 0, 4.0)), second);
    EXPECT_EQ(testing::linksOf(*randomiseNetwork(*real, 5, 0, 0.0)), testing::linksOf(*real));
}

// A randomiser refills its last network's table only when no one holds it any more.
TEST(NullModel, HeldNetworksStayAsTheyWere) {
    const auto real = randomNetwork(80, 4);
    const NullModel model(*real);
    Randomiser randomiser(model);
    const auto held = randomiser.run(5, 1, 3.0);
    const Links before = testing::linksOf(*held);
    const auto next = randomiser.run(5, 2, 3.0);
    EXPECT_NE(next.get(), held.get());
    EXPECT_EQ(testing::linksOf(*held), before);
    EXPECT_NE(testing::linksOf(*next), before);
}

// Every member of a table, as words, in forEachField's order.
std::vector<std::vector<uint64_t>> fieldsOf(const LinkTable& table) {
    std::vector<std::vector<uint64_t>> fields;
    forEachField(
        table, [&](const auto& x) { fields.push_back({static_cast<uint64_t>(x)}); },
        [&](const auto& array) { fields.emplace_back(array.begin(), array.end()); });
    return fields;
}

// A randomised network is rebuilt over the real network's compact nodes without renumbering:
// its table must be, member by member, the one the full build gives for its links in original
// numbers with a self-link on every active node (which keeps the real active set). The cases
// reach each part of the table: a node active by a self-link alone and one not active, sparse
// numbering (node numbers far above the links), hub rows, bit rows, and the 64-bit chain.
TEST(NullModel, RebuiltTablesAreTheFullBuildsTables) {
    Links star, wide, dense;
    for (int v = 1; v <= 300; ++v) star.emplace_back(0, v), star.emplace_back(v, v % 299 + 1);
    for (int v = 0; v < 70000; ++v) wide.emplace_back(v, (v * 7 + 3) % 70000);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            if (i != j && (i * j + i) % 3 != 0) dense.emplace_back(i, j);
    const Case cases[] = {{"random 60, self-link only and inactive nodes", randomNetwork(60, 11)},
                          {"sparse numbering", testing::networkOf(50000000, {{7, 49999999}, {49999999, 12}, {12, 7}, {7, 300}, {300, 12}, {12, 300}})},
                          {"hub rows", testing::networkOf(301, star)},
                          {"bit rows", testing::networkOf(40, dense)},
                          {"64-bit chain", testing::networkOf(70000, wide)},
                          {"celegans", testing::dataNetwork("celegans-neural.txt")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Network& real = *c.net;
        const auto randomised = randomiseNetwork(real, 4, 2, 3.0);
        std::vector<int32_t> pairs;
        for (const auto& [s, t] : testing::linksOf(*randomised)) pairs.insert(pairs.end(), {s, t});
        for (int32_t v : real.nodeIds) pairs.insert(pairs.end(), {v, v});
        EXPECT_EQ(fieldsOf(*randomised), fieldsOf(*buildLinkTable(real.nodeCount, std::move(pairs))));
        // The real links, rebuilt: the real table itself, self-links skipped; and, when every
        // node is linked, built on their own numbering.
        std::vector<int32_t> compact;
        for (const auto& [s, t] : testing::linksOf(real))
            compact.insert(compact.end(), {real.compactIndex(s), real.compactIndex(t)});
        if (real.activeCount() == real.nodeCount) {
            EXPECT_EQ(fieldsOf(*buildLinkTableCompact(real.nodeCount, std::vector<int32_t>(compact))), fieldsOf(real));
        }
        compact.insert(compact.end(), {0, 0});
        EXPECT_EQ(fieldsOf(*rebuildLinkTable(real, std::move(compact), 2)), fieldsOf(real));
    }
    EXPECT_FALSE(cases[2].net->hubRows.empty());
    EXPECT_NE(cases[3].net->bitWords, 0u);
}

// The switch chain as its rules state it, on plain containers: the one-way links and the mutual
// pairs in the order of (lower node, higher node), a std::set of the linked pairs, and each
// trial's draws and move taken literally. Gives the randomised network's links in original
// numbers (sorted) and counts the trials made.
Links referenceChain(const Network& real, uint64_t seed, uint64_t index, double switchesPerLink, uint64_t& accepted) {
    using Pair = std::pair<int, int>;
    std::map<Pair, int> type;  // (lower, higher) compact: 1 lower -> higher, 2 back, 3 both
    for (const auto& [s, t] : testing::linksOf(real)) {
        const int u = real.compactIndex(s), v = real.compactIndex(t);
        type[{std::min(u, v), std::max(u, v)}] |= u < v ? 1 : 2;
    }
    std::vector<Pair> oneWay, mutual;
    std::set<Pair> linked;
    for (const auto& [pair, t] : type) {
        linked.insert(pair);
        if (t == 3) mutual.push_back(pair);
        else oneWay.push_back(t == 1 ? pair : Pair{pair.second, pair.first});
    }
    auto unordered = [](int u, int v) { return Pair{std::min(u, v), std::max(u, v)}; };
    const uint64_t links = oneWay.size() + 2 * mutual.size();
    const auto trials = static_cast<uint64_t>(std::llround(switchesPerLink * static_cast<double>(links)));
    Rng rng(networkStream(seed, index));
    accepted = 0;
    for (uint64_t trial = 0; trial < trials && links > 0; ++trial) {
        const uint64_t l1 = oneWay.size(), m = mutual.size();
        uint64_t i = rng.below(l1 + m);
        std::vector<Pair*> moved;   // the links or pairs a made move rewrites
        std::vector<Pair> fresh;    // ... to these
        bool made = false;
        if (i >= l1) {
            i -= l1;
            const uint64_t j = rng.below(m);
            const bool cross = (rng.next() >> 63) != 0;
            auto [a, b] = mutual[i];
            auto [c, d] = mutual[j];
            if (cross) std::swap(c, d);
            fresh = {unordered(a, d), unordered(c, b)};
            made = i != j && a != d && c != b && !linked.count(fresh[0]) && !linked.count(fresh[1]);
            moved = {&mutual[i], &mutual[j]};
            fresh = {{a, d}, {c, b}};  // kept in this order: the next moves of the pairs read it
        } else if ((rng.next() >> 62) == 0) {
            const uint64_t j = rng.below(l1), k = rng.below(l1);
            const auto [a, b] = oneWay[i];
            const auto [c, d] = oneWay[j];
            const auto [e, f] = oneWay[k];
            const std::set<Pair> old{unordered(a, b), unordered(c, d), unordered(e, f)};
            const std::set<Pair> added{unordered(a, d), unordered(c, f), unordered(e, b)};
            made = i != j && j != k && i != k && a != d && c != f && e != b && added.size() == 3;
            for (const Pair& p : added) made = made && (old.count(p) || !linked.count(p));
            if (made) {
                for (const Pair& p : old) linked.erase(p);
                linked.insert(added.begin(), added.end());
                oneWay[i] = {a, d}, oneWay[j] = {c, f}, oneWay[k] = {e, b};
            }
        } else {
            const uint64_t j = rng.below(l1);
            const auto [a, b] = oneWay[i];
            const auto [c, d] = oneWay[j];
            fresh = {unordered(a, d), unordered(c, b)};
            made = a != d && c != b && !linked.count(fresh[0]) && !linked.count(fresh[1]);
            moved = {&oneWay[i], &oneWay[j]};
            fresh = {{a, d}, {c, b}};
        }
        if (made && !moved.empty()) {
            for (Pair* p : moved) linked.erase(unordered(p->first, p->second));
            for (size_t x = 0; x < moved.size(); ++x) {
                *moved[x] = fresh[x];
                linked.insert(unordered(fresh[x].first, fresh[x].second));
            }
        }
        accepted += made ? 1 : 0;
    }
    Links result;
    for (const auto& [s, t] : oneWay) result.emplace_back(real.nodeIds[s], real.nodeIds[t]);
    for (const auto& [u, v] : mutual) result.insert(result.end(), {{real.nodeIds[u], real.nodeIds[v]}, {real.nodeIds[v], real.nodeIds[u]}});
    std::sort(result.begin(), result.end());
    return result;
}

// The randomised networks of a seed are fixed by the chain's rules (stored results rely on
// them): the fast chain gives, network by network, the links and the trial counts of the
// literal one, on sparse and dense networks, in every form of the chain (bit set, narrow and
// wide hash set).
TEST(NullModel, FollowsTheLiteralChain) {
    Links narrow, wide;
    for (int v = 0; v < 20000; ++v) narrow.emplace_back(v, (v * 7 + 3) % 20000);
    for (int v = 0; v < 20000; v += 5) narrow.emplace_back(v, (v * 11 + 1) % 20000), narrow.emplace_back((v * 11 + 1) % 20000, v);
    for (int v = 0; v < 70000; ++v) wide.emplace_back(v, (v * 7 + 3) % 70000);
    for (int v = 0; v < 70000; v += 5) wide.emplace_back(v, (v * 11 + 1) % 70000), wide.emplace_back((v * 11 + 1) % 70000, v);
    const Case cases[] = {{"random 60", randomNetwork(60, 12)},
                          {"random 200", randomNetwork(200, 13)},
                          {"ecoli", testing::dataNetwork("ecoli-transcription.txt")},
                          {"florida", testing::dataNetwork("florida-bay-wet.txt")},
                          {"narrow hash set", testing::networkOf(20000, narrow)},
                          {"64-bit chain", testing::networkOf(70000, wide)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NullModel model(*c.net);
        Randomiser randomiser(model);
        for (const auto& [seed, index, q] : {std::tuple{7, 0, 3.0}, {7, 5, 3.0}, {1, 2, 0.5}}) {
            uint64_t accepted = 0;
            const Links expected = referenceChain(*c.net, seed, index, q, accepted);
            SwitchStats stats;
            EXPECT_EQ(testing::linksOf(*randomiser.run(seed, index, q, &stats)), expected) << seed << " " << index;
            EXPECT_EQ(stats.accepted, accepted);
        }
    }
}

TEST(NullModel, RefusesBadSwitchCounts) {
    const auto real = randomNetwork(20, 5);
    for (double q : {-1.0, std::nan(""), HUGE_VAL})
        EXPECT_THROW(randomiseNetwork(*real, 1, 0, q), std::invalid_argument) << q;
}

TEST(NullModel, NetworksWithoutLinksStayAsTheyAre) {
    const auto selfOnly = testing::networkOf(5, {{1, 1}, {3, 3}});
    const auto net = randomiseNetwork(*selfOnly, 1, 0, 10.0);
    EXPECT_EQ(net->nodeIds, selfOnly->nodeIds);
    EXPECT_EQ(net->linkedPairs(), 0u);
}

// Every network on n nodes with the in-, out- and mutual degrees of `real` (all n nodes linked),
// by its sorted link list: each of the n(n-1)/2 pairs unlinked, one way either way, or mutual.
std::map<Links, int> degreeRelatives(int n, const Network& real) {
    const auto target = testing::degreesOf(real);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
    std::map<Links, int> relatives;
    std::vector<int> type(pairs.size(), 0);
    for (;;) {
        std::vector<std::array<int, 3>> degrees(static_cast<size_t>(n), {0, 0, 0});
        Links links;
        for (size_t p = 0; p < pairs.size(); ++p) {
            const auto [i, j] = pairs[p];
            if (type[p] == 3) ++degrees[i][2], ++degrees[j][2];
            if (type[p] & 1) links.emplace_back(i, j);
            if (type[p] & 2) links.emplace_back(j, i);
            if (type[p] == 1) ++degrees[i][1], ++degrees[j][0];
            if (type[p] == 2) ++degrees[j][1], ++degrees[i][0];
        }
        if (degrees == target) {
            std::sort(links.begin(), links.end());
            relatives.emplace(links, static_cast<int>(relatives.size()));
        }
        size_t p = 0;
        while (p < type.size() && type[p] == 3) type[p++] = 0;
        if (p == type.size()) return relatives;
        ++type[p];
    }
}

struct UniformCase {
    const char* name;
    int n;
    Links links;
};

// a<->b written as both links.
const UniformCase kUniformCases[] = {
    // Only the reversal of the cycle changes it: two networks.
    {"3-cycle", 3, {{0, 1}, {1, 2}, {2, 0}}},
    // 0->1->2->3 and 0->2->1->3: no 2-switch joins them, a 3-rotation does.
    {"path", 4, {{0, 1}, {1, 2}, {2, 3}}},
    {"3-cycle with a mutual tail", 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 2}, {3, 0}}},
    {"two mutual pairs and one-way links", 5, {{0, 1}, {1, 0}, {3, 4}, {4, 3}, {0, 2}, {2, 3}, {4, 1}, {1, 2}}},
    {"3-cycle, mutual pairs, out-star", 5, {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 3}, {0, 3}, {3, 0}, {2, 4}, {4, 1}}},
    {"five one-way links, one mutual pair", 5, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 0}, {1, 4}, {4, 1}}},
};

// On networks this small and dense most trials are rejected (19 in 20 for the last case), so
// the chains run 1,000 switches per link.
TEST(NullModel, SamplesEveryDegreeRelativeUniformly) {
    for (const UniformCase& c : kUniformCases) {
        const auto real = testing::networkOf(c.n, c.links);
        ASSERT_EQ(real->activeCount(), c.n) << c.name;
        const std::map<Links, int> relatives = degreeRelatives(c.n, *real);
        ASSERT_GE(relatives.size(), 2u) << c.name;
        const int perState = 200;
        const int samples = perState * static_cast<int>(relatives.size());
        std::vector<double> seen(relatives.size(), 0.0);
        const NullModel model(*real);
        Randomiser randomiser(model);
        for (int index = 0; index < samples; ++index) {
            const auto found = relatives.find(testing::linksOf(*randomiser.run(2024, static_cast<uint64_t>(index), 1000.0)));
            ASSERT_NE(found, relatives.end()) << c.name << ": a network outside the degree class";
            seen[static_cast<size_t>(found->second)] += 1;
        }
        double chi = 0;
        for (double s : seen) {
            EXPECT_GT(s, 0) << c.name << ": a relative never sampled";
            chi += (s - perState) * (s - perState) / perState;
        }

        EXPECT_LT(chi, testing::chiSquareBound(static_cast<double>(relatives.size() - 1)))
            << c.name << ", " << relatives.size() << " relatives";
    }
}

}  // namespace
}  // namespace velquor
