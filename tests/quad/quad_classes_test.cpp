// The class table and the containment table against the test's own canonical forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/quad_classes.h"
#include "quad_oracle.h"

namespace velquor {
namespace {

using testing::Adjacency;

// The six unordered node pairs of a 4-node graph. A pair's index p is its bit in the containment
// test's subsets and the order in which linked and skeletonName scan the pairs.
constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// Reads the 12 off-diagonal cells row by row: s[0] is 0 -> 1, s[2] is 0 -> 3, s[3] is 1 -> 0, and
// s[11] is 3 -> 2. The string needs at least 12 characters, and any character but '1' reads as no
// link.
Adjacency adjacencyOf(const std::string& s) {
    Adjacency a{};
    int at = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j) a[i][j] = s[at++] == '1';
    return a;
}

// A pair counts for the skeleton when either direction is linked, so a mutual pair is one edge.
bool linked(const Adjacency& a, int p) { return a[kPairs[p][0]][kPairs[p][1]] || a[kPairs[p][1]][kPairs[p][0]]; }

// The skeleton name from the linked pairs' count, the node degrees and whether a walk
// from node 0 reaches every node.
std::string skeletonName(const Adjacency& a) {
    // reached is a bitmask of nodes and starts with node 0 alone (value 1).
    int degree[4] = {}, edges = 0, reached = 1;
    for (int p = 0; p < 6; ++p)
        if (linked(a, p)) ++degree[kPairs[p][0]], ++degree[kPairs[p][1]], ++edges;
    // A shortest walk on four nodes has at most three edges, and each round adds at least the next
    // node of such a walk, so four rounds reach every node connected to node 0.
    for (int round = 0; round < 4; ++round)
        for (int p = 0; p < 6; ++p)
            if (linked(a, p) && ((reached >> kPairs[p][0] & 1) || (reached >> kPairs[p][1] & 1)))
                reached |= 1 << kPairs[p][0] | 1 << kPairs[p][1];
    // Sorting makes the key the degree sequence, which on four nodes names each of the 11
    // skeletons once; at throws for a sequence not listed.
    std::sort(degree, degree + 4);
    const std::map<std::vector<int>, std::string> names = {
        {{0, 0, 0, 0}, "empty"},   {{0, 0, 1, 1}, "single edge"},     {{1, 1, 1, 1}, "two disjoint edges"},
        {{0, 1, 1, 2}, "wedge and isolated node"}, {{0, 2, 2, 2}, "triangle and isolated node"},
        {{1, 1, 2, 2}, "path"},    {{1, 1, 1, 3}, "star"},            {{2, 2, 2, 2}, "cycle"},
        {{1, 2, 2, 3}, "tailed triangle"}, {{2, 2, 3, 3}, "diamond"}, {{3, 3, 3, 3}, "complete"}};
    const std::string name = names.at(std::vector<int>(degree, degree + 4));
    // Connectivity must agree with the name. Connected means no degree-0 node and not two disjoint
    // edges: pairs (0, 1) and (2, 3) give degrees 1, 1, 1, 1 but reach only mask 3, not 15.
    EXPECT_EQ(reached == 15, degree[0] > 0 && name != "two disjoint edges") << name << " " << edges;
    return name;
}

TEST(QuadClasses, AreTheCanonicalFormsInTheDefinedOrder) {
    std::set<std::string> forms;
    for (int code = 0; code < kQuadCodeCount; ++code)
        forms.insert(testing::canonicalForm(testing::adjacencyOfCode(code)));
    ASSERT_EQ(forms.size(), size_t{kQuadClassCount});
    const std::vector<std::string> order = {"path",  "star",        "cycle",              "tailed triangle",
                                            "diamond", "complete", "empty", "single edge", "two disjoint edges",
                                            "wedge and isolated node", "triangle and isolated node"};
    // With previousKind 0 and previous empty, the first class passes for any kind and any nonempty
    // representative. After that the kind index may not drop, and within one kind the
    // representatives must rise strictly as strings.
    int previousKind = 0;
    std::string previous;
    for (int k = 0; k < kQuadClassCount; ++k) {
        const QuadClassInfo& c = quadClass(k);
        EXPECT_EQ(c.number, k + 1);
        EXPECT_TRUE(forms.count(c.representative)) << c.representative;
        EXPECT_EQ(testing::canonicalForm(adjacencyOf(c.representative)), c.representative);
        const std::string name = skeletonName(adjacencyOf(c.representative));
        EXPECT_EQ(c.skeleton, name) << k;
        EXPECT_EQ(c.connected, k < kQuadConnectedClassCount) << k;
        const int kind = static_cast<int>(std::find(order.begin(), order.end(), name) - order.begin());
        EXPECT_TRUE(kind > previousKind || (kind == previousKind && c.representative > previous)) << k;
        previousKind = kind;
        previous = c.representative;
    }
}

// Class counts per skeleton that follow by hand: typed stars are multisets of three link
// types (10), typed paths 27 labellings folded by reversal with 3 fixed (15), and the
// disconnected ones from the 16 triad types.
TEST(QuadClasses, SkeletonsHaveTheirKnownClassCounts) {
    std::map<std::string, int> count;
    for (int k = 0; k < kQuadClassCount; ++k) ++count[quadClass(k).skeleton];
    const std::map<std::string, int> known = {{"star", 10}, {"path", 15}, {"empty", 1}, {"single edge", 2},
                                              {"two disjoint edges", 3}, {"wedge and isolated node", 6},
                                              {"triangle and isolated node", 7}};
    for (const auto& [name, n] : known) EXPECT_EQ(count[name], n) << name;
}

TEST(QuadClasses, EveryCodeMapsToTheClassOfItsCanonicalForm) {
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            if (from == to) continue;
            // A code with only the bit of (from, to) set must decode to exactly that one link,
            // which ties quadPairBit to the oracle's adjacencyOfCode.
            const Adjacency a = testing::adjacencyOfCode(1 << quadPairBit(from, to));
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) EXPECT_EQ(a[i][j], i == from && j == to);
        }
    for (int code = 0; code < kQuadCodeCount; ++code) {
        const int k = testing::classIndexOfForm(testing::canonicalForm(testing::adjacencyOfCode(code)));
        ASSERT_EQ(quadClassOfCode(code), k) << code;
        int edges = 0;
        for (int p = 0; p < 6; ++p) edges += linked(testing::adjacencyOfCode(code), p);
        // Every code of a class has the class's skeleton edge count, for example 3 for any code of
        // a star.
        EXPECT_EQ(quadSkeletonEdges(k), edges);
    }
}

// The containment table recomputed from the representatives' edge subsets.
TEST(QuadClasses, ContainmentCountsTheEdgeSubsetsOfEveryClass) {
    for (int container = 0; container < kQuadClassCount; ++container) {
        const Adjacency a = adjacencyOf(quadClass(container).representative);
        std::vector<int> expected(kQuadClassCount, 0);
        // Each of the 64 subsets of the six pairs is a candidate sub-skeleton. inside stays true
        // only when every chosen pair is linked in the container, so a subset with an unlinked
        // pair is never counted.
        for (int subset = 0; subset < 64; ++subset) {
            Adjacency b{};
            bool inside = true;
            for (int p = 0; p < 6; ++p) {
                if (!(subset >> p & 1)) continue;
                inside = inside && linked(a, p);
                const int i = kPairs[p][0], j = kPairs[p][1];
                // Both directions are copied, so a chosen mutual pair stays mutual and a one-way
                // pair keeps its direction: patterns keep the container's link types.
                b[i][j] = a[i][j];
                b[j][i] = a[j][i];
            }
            if (inside) ++expected[testing::classIndexOfForm(testing::canonicalForm(b))];
        }
        int sum = 0;
        for (int pattern = 0; pattern < kQuadClassCount; ++pattern) {
            ASSERT_EQ(quadContainment(pattern, container), expected[pattern]) << pattern << " in " << container;
            sum += expected[pattern];
            // Any other pattern is a proper subset of the linked pairs and so has fewer edges. The
            // full edge set is therefore the only subset in the container's own class, giving the
            // count of 1 checked after the loop.
            if (expected[pattern] && pattern != container) {
                EXPECT_LT(quadSkeletonEdges(pattern), quadSkeletonEdges(container));
            }
        }
        EXPECT_EQ(quadContainment(container, container), 1);
        // Exactly the subsets of linked pairs are counted, so the counts sum to 2 to the power of
        // the edges, for example 8 for a path of three edges.
        EXPECT_EQ(sum, 1 << quadSkeletonEdges(container));
    }
}

}  // namespace
}  // namespace velquor
