// The shares of a distributed run (core/rank_share.h), in one process: for K = 1 .. 4
// ranks and 1 or 3 threads a rank, the code counts and role counts of ranks 0 .. K-1 add
// up to the single-process counts, on networks with degree-ordered lists (sparse) and
// with dense bit rows; the randomised network blocks cover 0 .. R-1 in rank order.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/census.h"
#include "core/rank_share.h"
#include "core/roles.h"

namespace velquor {
namespace {

// The link table of a tab-separated link list of tests/data.
std::shared_ptr<LinkTable> dataNetwork(const std::string& name) {
    std::ifstream in(std::string(VELQUOR_TEST_DATA) + "/" + name);
    std::vector<int32_t> pairs;
    int32_t n = 0;
    for (int32_t a, b; in >> a >> b;) {
        pairs.insert(pairs.end(), {a, b});
        n = std::max(n, std::max(a, b) + 1);
    }
    return buildLinkTable(n, std::move(pairs));
}

// Each ordered pair of `n` nodes linked with probability p.
std::shared_ptr<LinkTable> randomNetwork(int32_t n, double p, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::bernoulli_distribution link(p);
    std::vector<int32_t> pairs;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            if (i != j && link(rng)) pairs.insert(pairs.end(), {i, j});
    return buildLinkTable(n, std::move(pairs));
}

// The code counts and roles of the shares of ranks 0 .. K-1 add up to the whole network's.
void expectSharesAddUp(const LinkTable& net, const CodeCounts& whole, const std::vector<uint64_t>& wholeRoles,
                       int ranks, int threads, const char* what) {
    CodeCounts codes{};
    std::vector<uint64_t> roles(wholeRoles.size(), 0);
    for (int r = 0; r < ranks; ++r) {
        const CodeCounts part = countCodesShare(net, {r, ranks, threads});
        for (size_t c = 0; c < codes.size(); ++c) codes[c] += part[c];
        const std::vector<uint64_t> partRoles = countRolesShare(net, {r, ranks, threads});
        ASSERT_EQ(partRoles.size(), roles.size()) << what;
        for (size_t x = 0; x < roles.size(); ++x) roles[x] += partRoles[x];
    }
    EXPECT_EQ(codes, whole) << what << ", K = " << ranks << ", threads " << threads;
    EXPECT_EQ(roles, wholeRoles) << what << ", K = " << ranks << ", threads " << threads;
}

TEST(RankShare, SharesOfEveryRankAddUpToTheWholeCount) {
    struct Net {
        const char* what;
        std::shared_ptr<LinkTable> net;
    };
    const std::vector<Net> nets = {
        {"celegans (degree-ordered lists)", dataNetwork("celegans-neural.txt")},
        {"ecoli (hubs)", dataNetwork("ecoli-transcription.txt")},
        {"dense random (bit rows)", randomNetwork(150, 0.4, 7)},
    };
    for (const Net& n : nets) {
        const CodeCounts whole = countCodes(*n.net);
        const std::vector<uint64_t> wholeRoles = countRoles(*n.net, 1);
        for (int ranks = 1; ranks <= 4; ++ranks)
            for (int threads : {1, 3}) {
                expectSharesAddUp(*n.net, whole, wholeRoles, ranks, threads, n.what);
            }
    }
}

// More ranks (and ranges and link slices) than nodes: most shares hold no closed-triple
// range and no link slice, and still take part in the sum.
TEST(RankShare, SharesOfMoreRanksThanNodesAddUp) {
    struct Net {
        const char* what;
        std::shared_ptr<LinkTable> net;
    };
    const std::vector<Net> nets = {
        {"no link", buildLinkTable(4, {})},
        {"one closed triple", buildLinkTable(3, {0, 1, 1, 2, 2, 0, 1, 0})},
        {"random, 6 nodes", randomNetwork(6, 0.5, 3)},
    };
    for (const Net& n : nets) {
        const CodeCounts whole = countCodes(*n.net);
        const std::vector<uint64_t> wholeRoles = countRoles(*n.net, 1);
        for (int ranks : {5, 8})
            for (int threads : {1, 2}) {
                expectSharesAddUp(*n.net, whole, wholeRoles, ranks, threads, n.what);
            }
    }
}

TEST(RankShare, RefusesARankOutsideTheGroup) {
    const std::shared_ptr<LinkTable> net = randomNetwork(20, 0.2, 1);
    EXPECT_THROW(countCodesShare(*net, {2, 2, 1}), std::invalid_argument);
    EXPECT_THROW(countRolesShare(*net, {-1, 2, 1}), std::invalid_argument);
}

TEST(RankShare, IndexBlocksCoverTheNetworksInRankOrder) {
    for (int networks : {0, 1, 7, 200})
        for (int ranks = 1; ranks <= 4; ++ranks) {
            int next = 0, largest = 0, smallest = networks;
            for (int r = 0; r < ranks; ++r) {
                const IndexBlock b = indexBlock(networks, r, ranks);
                EXPECT_EQ(b.first, next) << networks << " networks, K = " << ranks;
                next += b.count;
                largest = std::max(largest, b.count);
                smallest = std::min(smallest, b.count);
            }
            EXPECT_EQ(next, networks);
            EXPECT_LE(largest - smallest, 1) << networks << " networks, K = " << ranks;
        }
}

}  // namespace
}  // namespace velquor
