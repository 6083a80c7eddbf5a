// The triad census: codes, classes, the literal walk, and the fast engine against both.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "app/velquor3.h"
#include "test_networks.h"

namespace velquor {
namespace {

using testing::Net;

// Copying the 512 code counts into an array lets one EXPECT_EQ compare a whole census and print it
// on failure.
std::array<uint64_t, 512> codesOf(const Velquor3& counter) {
    std::array<uint64_t, 512> codes{};
    std::copy(counter.codeCounts, counter.codeCounts + 512, codes.begin());
    return codes;
}

// C(a, 3), the number of triples among a nodes; 9 nodes give 84.
uint64_t triples(uint64_t a) { return a < 3 ? 0 : a * (a - 1) * (a - 2) / 6; }

// The overview's worked network: 1->2, 2->3, 3->1, 3->4 on nodes 0..4 (node 0 inactive).
TEST(Census, WorkedExampleGivesItsFourCodes) {
    Velquor3 counter;
    testing::fillCounter(counter, testing::netFromLinks(5, {{1, 2}, {2, 3}, {3, 1}, {3, 4}}));
    for (bool fast : {false, true}) {
        fast ? counter.countAll() : counter.walkAll();
        std::array<uint64_t, 512> expected{};
        // The four active nodes 1..4 give four triples, one code each. {1,2,4} holds the single
        // link 1->2 and folds into no class, so only three classes count: the cycle {1,2,3},
        // {1,3,4} with 3 linking out to both, and the path {2,3,4}.
        expected[140] = expected[128] = expected[40] = expected[136] = 1;
        EXPECT_EQ(codesOf(counter), expected) << (fast ? "engine" : "walk");
        EXPECT_EQ(testing::classesOf(counter), (std::array<int64_t, 13>{1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    }
}

// Every one of the 64 link patterns of three labelled nodes: the walk gives the code of
// the bit weights, every relabelling lands in one class, and that class is the oracle's.
TEST(Census, AllSixtyFourPatternsAndTheirRelabellings) {
    // The six ordered pairs of three nodes; weight gives each pair's bit in the code, so the 64
    // values of bits cover every link pattern.
    const int from[6] = {0, 0, 1, 1, 2, 2}, to[6] = {1, 2, 0, 2, 0, 1};
    const int weight[6] = {128, 64, 32, 8, 4, 2};
    for (int bits = 0; bits < 64; ++bits) {
        std::array<int64_t, 13> first{};
        int perm[3] = {0, 1, 2};
        bool firstPerm = true;
        do {
            // Self-links keep all three nodes active without changing the code.
            Net net = testing::netFromLinks(3, {{0, 0}, {1, 1}, {2, 2}});
            // The code is read back with the original labels after the pattern was placed through
            // perm, so it changes with the relabelling while the class must not.
            int code = 0;
            for (int x = 0; x < 6; ++x)
                if (bits >> x & 1) net.at(perm[from[x]], perm[to[x]]) = 1;
            for (int x = 0; x < 6; ++x)
                if (net.at(from[x], to[x])) code += weight[x];
            Velquor3 counter;
            testing::fillCounter(counter, net);
            counter.walkAll();
            EXPECT_EQ(counter.codeCounts[code], 1u) << "pattern " << bits;
            EXPECT_EQ(std::accumulate(counter.codeCounts, counter.codeCounts + 512, uint64_t{0}), 1u);
            const auto classes = testing::classesOf(counter);
            EXPECT_EQ(classes, testing::oracleClasses(net)) << "pattern " << bits;
            // The first permutation is the identity; every later relabelling must give its class
            // counts.
            if (firstPerm) first = classes;
            EXPECT_EQ(classes, first) << "relabelling of pattern " << bits;
            firstPerm = false;
        } while (std::next_permutation(perm, perm + 3));
    }
}

TEST(Census, ClassifyFoldsOnlyTheTableCodes) {
    Velquor3 counter;
    std::fill(counter.codeCounts, counter.codeCounts + 512, 1);
    counter.classify();
    // With every one of the 512 codes counted once, the classes total 54, the connected patterns
    // among the 64 (64 minus the empty one, six single links and three lone mutual pairs).
    EXPECT_EQ(testing::classesOf(counter), (std::array<int64_t, 13>{3, 6, 6, 3, 6, 3, 6, 3, 2, 6, 3, 6, 1}));
    std::fill(counter.codeCounts, counter.codeCounts + 512, 0);
    // By the weights above, 0, the six single weights and 10, 68 and 160 (lone mutual pairs) are
    // the unconnected patterns; the rest set bit 256, 16 or 1, outside those six weights.
    for (int code : {0, 2, 4, 8, 32, 64, 128, 10, 68, 160, 256, 16, 1, 7, 240, 511}) counter.codeCounts[code] = 5;
    counter.classify();
    EXPECT_EQ(testing::classesOf(counter), (std::array<int64_t, 13>{}));
}

// A network small enough to census by hand and the codes it must give; codes not listed must count
// 0.
struct SmallCase {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> links;
    std::vector<std::pair<int, uint64_t>> codes;  // non-zero code counts
};

// Self-links and linkless nodes add no triple: the isolated node 1 leaves one triple instead of
// C(4, 3) = 4, a self-link makes node 2 active for the mutual pair, and fewer than three active
// nodes give no code.
TEST(Census, SmallNetworksByHand) {
    const SmallCase cases[] = {
        {"path", 3, {{0, 1}, {1, 2}}, {{136, 1}}},
        {"path with self-links", 3, {{0, 1}, {1, 2}, {0, 0}, {2, 2}}, {{136, 1}}},
        {"mutual pair and a self-linked node", 3, {{0, 1}, {1, 0}, {2, 2}}, {{160, 1}}},
        {"an isolated node is skipped", 4, {{0, 2}, {2, 3}, {3, 0}}, {{140, 1}}},
        {"two nodes only", 2, {{0, 1}, {1, 0}}, {}},
        {"only two active of five", 5, {{1, 3}}, {}},
    };
    for (const SmallCase& c : cases) {
        Velquor3 counter;
        testing::fillCounter(counter, testing::netFromLinks(c.n, c.links));
        std::array<uint64_t, 512> expected{};
        for (auto [code, count] : c.codes) expected[code] = count;
        counter.walkAll();
        EXPECT_EQ(codesOf(counter), expected) << c.name << " (walk)";
        counter.countAll();
        EXPECT_EQ(codesOf(counter), expected) << c.name << " (engine)";
    }
}

TEST(Census, CompleteNetworkAndOddByteValues) {
    // Any non-zero byte is a link: with every off-diagonal byte 1, 2 or 255, all 84 triples of 9
    // nodes must take code 238, the sum of the six weights, and class 13.
    for (int value : {1, 2, 255}) {
        const int n = 9;
        Net net = testing::netFromLinks(n, {});
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j) net.at(i, j) = static_cast<uint8_t>(value);
        Velquor3 counter;
        testing::fillCounter(counter, net);
        counter.countAll();
        EXPECT_EQ(counter.codeCounts[238], triples(n));
        EXPECT_EQ(counter.motifCounts[12], static_cast<int64_t>(triples(n)));
        EXPECT_EQ(std::accumulate(counter.codeCounts, counter.codeCounts + 512, uint64_t{0}), triples(n));
    }
}

// Random share bounds: P + 1 entries from N down to 0, never increasing, some shares empty.
void randomShares(std::mt19937_64& rng, Velquor3& counter, int P) {
    // P - 1 interior cuts, each anywhere from 0 to nodeCount, so equal cuts leave shares empty.
    std::vector<int32_t> cuts(static_cast<size_t>(P - 1));
    std::uniform_int_distribution<int> cut(0, counter.nodeCount);
    for (int32_t& c : cuts) c = cut(rng);
    // Sorting through reverse iterators orders the cuts from largest to smallest, matching bounds
    // that run down from nodeCount.
    std::sort(cuts.rbegin(), cuts.rend());
    // planShares runs first; the bounds it sets are then overwritten with the random ones.
    ASSERT_TRUE(counter.planShares(P));
    counter.shareBounds[0] = counter.nodeCount;
    for (int s = 1; s < P; ++s) counter.shareBounds[s] = cuts[static_cast<size_t>(s - 1)];
    counter.shareBounds[P] = 0;
}

// The engine against the literal walk on many seeded random networks: every one of the
// 512 code counts, for the whole network and for every share of random bounds.
TEST(Census, EngineEqualsWalkOnRandomNetworks) {
    // A fixed seed makes any failing round reproducible from the round number in the message.
    std::mt19937_64 rng(20261216);
    std::uniform_int_distribution<int> size(3, 60), shares(1, 6);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 10000; ++round) {
        const int n = size(rng);
        // Densities from empty to complete, most of them sparse as real networks are.
        const double p = round % 10 == 0 ? (round / 10 % 2 ? 1.0 : 0.0) : std::pow(unit(rng), 3);
        const Net net = testing::randomNet(rng, n, p, unit(rng) * 0.3, round % 3 == 0);
        Velquor3 counter;
        testing::fillCounter(counter, net);
        counter.walkAll();
        const auto walked = codesOf(counter);
        counter.countAll();
        ASSERT_EQ(codesOf(counter), walked) << "round " << round << " n " << n << " p " << p;
        const int P = shares(rng);
        randomShares(rng, counter, P);
        // Each share is walked and then counted on the same counter, so the engine is checked
        // against the walk share by share, not only in total.
        for (int s = 0; s < P; ++s) {
            counter.walkShare(s);
            const auto walkedShare = codesOf(counter);
            counter.countShare(s);
            ASSERT_EQ(codesOf(counter), walkedShare) << "round " << round << " share " << s;
        }
    }
}

// Larger dense networks reach the engine's bit rows across several words.
TEST(Census, EngineEqualsWalkOnDenseNetworks) {
    std::mt19937_64 rng(7);
    for (int n : {65, 130, 200}) {
        for (double p : {0.2, 0.5, 0.9}) {
            const Net net = testing::randomNet(rng, n, p, 0.1);
            Velquor3 counter;
            testing::fillCounter(counter, net);
            counter.walkAll();
            const auto walked = codesOf(counter);
            counter.countAll();
            EXPECT_EQ(codesOf(counter), walked) << "n " << n << " p " << p;
            // A non-zero bitWords shows these networks took the bit-row path the test is for.
            EXPECT_NE(counter.linkTable()->bitWords, 0u);
            EXPECT_EQ(testing::classesOf(counter), testing::oracleClasses(net));
        }
    }
}

TEST(Census, EngineEqualsIndependentOracle) {
    std::mt19937_64 rng(99);
    for (int round = 0; round < 300; ++round) {
        // Sizes cycle over 3..32 and densities over 0, 1/7 .. 6/7, so every seventh round is an
        // empty network.
        const Net net = testing::randomNet(rng, 3 + round % 30, (round % 7) / 7.0, 0.1);
        Velquor3 counter;
        testing::fillCounter(counter, net);
        counter.countAll();
        ASSERT_EQ(testing::classesOf(counter), testing::oracleClasses(net)) << "round " << round;
    }
}

TEST(Census, RepeatedCountAndFlags) {
    Velquor3 counter;
    // Nodes 3 and 5 have no link and stay inactive; node 4 is active through its self-link alone,
    // so the four active nodes give C(4, 3) = 4 triples.
    testing::fillCounter(counter, testing::netFromLinks(6, {{0, 1}, {1, 2}, {2, 0}, {4, 4}}));
    counter.countAll();
    const auto first = codesOf(counter);
    // A second count must give the same codes, so counts start again rather than add to the first.
    counter.countAll();
    EXPECT_EQ(codesOf(counter), first);
    const uint8_t flags[6] = {1, 1, 1, 0, 1, 0};
    EXPECT_TRUE(std::equal(flags, flags + 6, counter.activeNodes));
    EXPECT_EQ(std::accumulate(first.begin(), first.end(), uint64_t{0}), triples(4));
}

TEST(Census, ObjectLifecycle) {
    Velquor3 counter;
    EXPECT_EQ(counter.version(), 2.0);
    EXPECT_EQ(testing::classesOf(counter), (std::array<int64_t, 13>{}));
    ASSERT_TRUE(counter.allocate(50));
    EXPECT_EQ(counter.nodeCount, 50);
    // allocate(50) must give a 50 x 50 matrix of zero bytes.
    EXPECT_TRUE(std::all_of(counter.matrix, counter.matrix + 2500, [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(counter.allocate(kDenseLimit + 1));
    EXPECT_EQ(counter.nodeCount, 50);  // a refused size leaves the object as it was
    counter.release();
    EXPECT_EQ(counter.matrix, nullptr);
    counter.release();  // releasing twice is harmless
}

}  // namespace
}  // namespace velquor
