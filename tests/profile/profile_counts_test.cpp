// The run sequence with counts other than this process's own (profile/profile_counts.h):
// what the capability flag of a ProfileCounts decides. Counts spread over the ranks of an
// MPI build refuse the 4-node census with a usage error; counts that only replace the
// functions (a test's, a wrapper's) run it as the local counts do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "profile/run_profile.h"

namespace velquor {
namespace {

using profiletest::TempDir;
using profiletest::writeFile;

int runInProcess(const std::vector<std::string>& args, const ProfileCounts& counts, std::string& err) {
    std::vector<const char*> argv = {"velquor-profile"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    const int status = runProfile(static_cast<int>(argv.size()), argv.data(), counts);
    err = testing::internal::GetCapturedStderr();
    return status;
}

// A 4-node run counts only through the counts' functions, spread over ranks or not: replaced
// functions are each called once and give the local run's bytes; the 3-node census counts
// through the spread counts' functions too.
TEST(ProfileCounts, FourNodeRunsCountThroughTheCountsFunctions) {
    TempDir dir;
    writeFile(dir.file("net.txt"), "1 2\n2 3\n3 1\n3 4\n4 5\n5 3\n2 5\n");
    const std::vector<std::string> options = {"-q", "--size", "4", "-r", "3", "-t", "1"};
    auto run = [&](const ProfileCounts& counts, const std::string& name) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-o", dir.file(name + ".tsv"), "--node-roles", dir.file(name + "-roles.tsv"),
                                 dir.file("net.txt")});
        std::string err;
        EXPECT_EQ(runInProcess(args, counts, err), 0) << err;
        return profiletest::readFile(dir.file(name + ".tsv")) + profiletest::readFile(dir.file(name + "-roles.tsv"));
    };
    const std::string local = run(localCounts(), "local");
    int quadCalls = 0, roleCalls = 0, significanceCalls = 0;
    ProfileCounts spread = localCounts();
    spread.spreadOverRanks = true;
    spread.quads = [&](const Network& net, uint64_t n, int threads) {
        ++quadCalls;
        return localCounts().quads(net, n, threads);
    };
    spread.quadRoles = [&](const Network& net, int threads) {
        ++roleCalls;
        return localCounts().quadRoles(net, threads);
    };
    spread.quadSignificance = [&](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        ++significanceCalls;
        return localCounts().quadSignificance(net, real, opts);
    };
    EXPECT_EQ(run(spread, "spread"), local);
    EXPECT_EQ(quadCalls, 1);
    EXPECT_EQ(roleCalls, 1);
    EXPECT_EQ(significanceCalls, 1);
    std::string err;
    EXPECT_EQ(runInProcess({"-q", "-o", dir.file("triads.tsv"), dir.file("net.txt")}, spread, err), 0) << err;
}

// A run with --random counts the real network once, for its census, and hands the
// significance that census's class counts: counts that see each call show the code count
// called once and the significance given classMeasure of what it returned.
TEST(ProfileCounts, SignificanceTakesTheCensusOfTheRun) {
    TempDir dir;
    writeFile(dir.file("net.txt"), "1 2\n2 3\n3 1\n3 4\n4 5\n5 3\n2 5\n");
    int codeCalls = 0, significanceCalls = 0;
    CodeCounts counted{};
    std::vector<double> handed;
    ProfileCounts seen = localCounts();
    seen.codes = [&](const Network& net, int threads) {
        ++codeCalls;
        return counted = localCounts().codes(net, threads);
    };
    seen.significance = [&](const Network& net, const std::vector<double>& real, const NullOptions& opts) {
        ++significanceCalls;
        handed = real;
        return localCounts().significance(net, real, opts);
    };
    std::string err;
    ASSERT_EQ(runInProcess({"-q", "-r", "3", "-o", dir.file("seen.tsv"), dir.file("net.txt")}, seen, err), 0) << err;
    ASSERT_EQ(runInProcess({"-q", "-r", "3", "-o", dir.file("local.tsv"), dir.file("net.txt")}, localCounts(), err), 0)
        << err;
    EXPECT_EQ(codeCalls, 1);
    EXPECT_EQ(significanceCalls, 1);
    EXPECT_EQ(handed, classMeasure(counted));
    EXPECT_EQ(profiletest::readFile(dir.file("seen.tsv")), profiletest::readFile(dir.file("local.tsv")));
}

}  // namespace
}  // namespace velquor
