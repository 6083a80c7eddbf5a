// The fast census against the literal walk on real networks of the shared collection
// (../shared/data beside the project), every one of the 512 code counts, sequential and
// parallel. Skipped when the collection is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "app/census_readers.h"
#include "app/parallel_census.h"
#include "app/velquor3.h"

namespace velquor {
namespace {

std::string sharedNetwork(const std::string& name) { return std::string(VELQUOR_SHARED_DATA) + "/" + name; }

class SlowRealNetwork : public ::testing::TestWithParam<const char*> {};

TEST_P(SlowRealNetwork, EngineEqualsWalkCodeByCode) {
    const std::string path = sharedNetwork(GetParam());
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
    Velquor3 counter;
    ASSERT_EQ(readLinkList(counter, path), ReadOutcome::Filled);
    counter.walkAll();
    const std::vector<uint64_t> walked(counter.codeCounts, counter.codeCounts + 512);
    const std::vector<int64_t> walkedClasses(counter.motifCounts, counter.motifCounts + 13);
    counter.countAll();
    EXPECT_EQ(std::vector<uint64_t>(counter.codeCounts, counter.codeCounts + 512), walked);
    countParallelShares(counter, 5);
    EXPECT_EQ(std::vector<uint64_t>(counter.codeCounts, counter.codeCounts + 512), walked);
    EXPECT_EQ(std::vector<int64_t>(counter.motifCounts, counter.motifCounts + 13), walkedClasses);
}

// The networks whose walk takes seconds, not minutes; the larger ones are checked by the
// benchmark before it times them.
INSTANTIATE_TEST_SUITE_P(Collection, SlowRealNetwork,
                         ::testing::Values("florida-bay-wet.txt", "celegans-neural.txt", "ecoli-transcription.txt",
                                           "email-eu-core.txt", "polblogs.txt"));

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

uint64_t choose3(uint64_t a) { return a < 3 ? 0 : a * (a - 1) / 2 * (a - 2) / 3; }

// soc-slashdot0902 (82,168 nodes) is beyond the dense matrix and beyond any walk: its count
// is checked by what can be computed independently. The code counts add up to all triples
// of active nodes; the classes with three linked pairs add up to the triangles found by a
// plain edge-set count; the two-pair wedges add up to the sum over nodes of C(degree, 2);
// and on sampled induced sub-networks the engine equals the walk code by code.
TEST(SlowLargeNetwork, SlashdotCountedAndCheckedIndependently) {
    const std::string path = sharedNetwork("soc-slashdot0902.txt");
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there";
    Velquor3 counter;
    ASSERT_EQ(readLinkList(counter, path), ReadOutcome::Filled);
    ASSERT_EQ(counter.matrix, nullptr);
    ASSERT_EQ(counter.nodeCount, 82168);
    counter.countAll();
    const std::vector<int64_t> classes(counter.motifCounts, counter.motifCounts + 13);
    const std::shared_ptr<const LinkTable> table = counter.linkTable();
    const uint64_t a = static_cast<uint64_t>(table->activeCount());

    uint64_t sum = 0;
    for (uint64_t c : counter.codeCounts) sum += c;
    EXPECT_EQ(sum, choose3(a));

    // Neighbour sets by original node number, from the file's links.
    std::vector<int32_t> pairs;
    int32_t n = 0;
    ASSERT_EQ(readLinkPairs(path, pairs, n), ReadOutcome::Filled);
    std::vector<std::vector<int32_t>> neighbours(static_cast<size_t>(n));
    for (size_t x = 0; x < pairs.size(); x += 2) {
        if (pairs[x] == pairs[x + 1]) continue;
        neighbours[static_cast<size_t>(pairs[x])].push_back(pairs[x + 1]);
        neighbours[static_cast<size_t>(pairs[x + 1])].push_back(pairs[x]);
    }
    uint64_t wedges = 0, triangles = 0;
    for (auto& list : neighbours) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        wedges += list.size() * (list.size() - (list.empty() ? 0 : 1)) / 2;
    }
    for (int32_t u = 0; u < n; ++u)
        for (int32_t v : neighbours[static_cast<size_t>(u)]) {
            if (v <= u) continue;
            const auto& nu = neighbours[static_cast<size_t>(u)];
            const auto& nv = neighbours[static_cast<size_t>(v)];
            auto x = std::upper_bound(nu.begin(), nu.end(), v), y = std::upper_bound(nv.begin(), nv.end(), v);
            while (x != nu.end() && y != nv.end()) {
                if (*x < *y) ++x;
                else if (*y < *x) ++y;
                else ++triangles, ++x, ++y;
            }
        }
    // Classes 5, 6 and 9 to 13 link all three pairs; 1 to 4, 7 and 8 link two.
    const int closed[] = {5, 6, 9, 10, 11, 12, 13}, open[] = {1, 2, 3, 4, 7, 8};
    uint64_t closedSum = 0, openSum = 0;
    for (int c : closed) closedSum += static_cast<uint64_t>(classes[static_cast<size_t>(c - 1)]);
    for (int c : open) openSum += static_cast<uint64_t>(classes[static_cast<size_t>(c - 1)]);
    EXPECT_EQ(closedSum, triangles);
    EXPECT_EQ(openSum + 3 * triangles, wedges);

    countParallelShares(counter, 3);
    EXPECT_EQ(std::vector<int64_t>(counter.motifCounts, counter.motifCounts + 13), classes);

    // Induced sub-networks on random samples of the active nodes, and on a hub's neighbourhood.
    std::mt19937_64 rng(5);
    for (int sample = 0; sample < 12; ++sample) {
        std::vector<int32_t> nodes(table->nodeIds);
        std::shuffle(nodes.begin(), nodes.end(), rng);
        nodes.resize(300);
        if (sample == 0) {  // the neighbourhood of the node with the most neighbours
            size_t hub = 0;
            for (size_t v = 0; v < neighbours.size(); ++v)
                if (neighbours[v].size() > neighbours[hub].size()) hub = v;
            nodes.assign(neighbours[hub].begin(), neighbours[hub].begin() + std::min<size_t>(299, neighbours[hub].size()));
            nodes.push_back(static_cast<int32_t>(hub));
        }
        std::sort(nodes.begin(), nodes.end());
        std::vector<int32_t> sub;
        for (size_t x = 0; x < pairs.size(); x += 2) {
            const auto s = std::lower_bound(nodes.begin(), nodes.end(), pairs[x]);
            const auto t = std::lower_bound(nodes.begin(), nodes.end(), pairs[x + 1]);
            if (s == nodes.end() || *s != pairs[x] || t == nodes.end() || *t != pairs[x + 1]) continue;
            sub.push_back(static_cast<int32_t>(s - nodes.begin()));
            sub.push_back(static_cast<int32_t>(t - nodes.begin()));
        }
        Velquor3 part;
        const int32_t size = static_cast<int32_t>(nodes.size());
        ASSERT_TRUE(part.allocate(size));
        for (size_t x = 0; x < sub.size(); x += 2) part.matrix[static_cast<size_t>(sub[x]) * nodes.size() + sub[x + 1]] = 1;
        part.walkAll();
        const std::vector<uint64_t> walked(part.codeCounts, part.codeCounts + 512);
        part.links = buildLinkTable(size, sub.data(), sub.size() / 2);
        part.countAll();
        EXPECT_EQ(std::vector<uint64_t>(part.codeCounts, part.codeCounts + 512), walked) << "sample " << sample;
    }
}

}  // namespace
}  // namespace velquor
