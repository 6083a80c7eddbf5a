// The fast census against the literal walk on real networks of the shared collection
// (../shared/data beside the project), every one of the 512 code counts, sequential and
// parallel. Skipped when the collection is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "census/velquor3.h"
#include "input/readers.h"
#include "parallel/parallel_census.h"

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
    countParallel(counter, 5);
    EXPECT_EQ(std::vector<int64_t>(counter.motifCounts, counter.motifCounts + 13), walkedClasses);
}

// The networks whose walk takes seconds, not minutes; the larger ones are checked by the
// benchmark before it times them.
INSTANTIATE_TEST_SUITE_P(Collection, SlowRealNetwork,
                         ::testing::Values("florida-bay-wet.txt", "celegans-neural.txt", "ecoli-transcription.txt",
                                           "email-eu-core.txt", "polblogs.txt"));

}  // namespace
}  // namespace velquor
