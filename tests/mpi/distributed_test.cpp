// The MPI build of velquor-profile as processes. For K = 1 .. 4 ranks (and several thread
// counts per rank), the census, the per-node roles and the significance runs give the
// standard output, standard error, exit status and files of the single-process command
// byte for byte; runs that fail (an unreadable or malformed file, a rank that runs out of
// memory) end every rank within a time limit, with rank 0's message and status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../profile/fixtures.h"

namespace velquor {
namespace {

using profiletest::CommandResult;
using profiletest::readFile;
using profiletest::runShell;
using profiletest::TempDir;
using profiletest::writeFile;

// Seconds a run may take before it counts as hung (timeout's status is then 124).
constexpr int kTimeLimit = 120;

// Wraps the string in single quotes so the shell passes it as one word, unchanged; each quote
// inside becomes '\'' (close, escaped quote, reopen). For example, it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `args` with {dir} and {data} replaced by the run's directory and the test data folder.
std::string commandArgs(const std::vector<std::string>& args, const TempDir& dir) {
    std::string line;
    // Each argument is taken by value, so the placeholder replacements work on a copy and leave
    // the caller's list as it was.
    for (std::string a : args) {
        // dir.file("") gives the run's own directory path and VELQUOR_TEST_DATA "/" the data
        // folder. An argument may hold either placeholder, and more than once.
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{dir}", dir.file("")},
                                         std::pair<std::string, std::string>{"{data}", VELQUOR_TEST_DATA "/"}})
            for (size_t at; (at = a.find(key)) != std::string::npos;) a.replace(at, key.size(), value);
        // Quoting each argument keeps paths with spaces or quotes intact on the command line that
        // runShell hands to the shell.
        line += " " + shellQuoted(a);
    }
    // Standard input comes from /dev/null, so a command that tries to read it gets end of file at
    // once rather than the test's own input.
    return line + " </dev/null";
}

// Runs the single-process binary on the same arguments; its results are what each MPI run must
// reproduce.
CommandResult runReference(const std::vector<std::string>& args, const TempDir& dir) {
    return runShell(shellQuoted(VELQUOR_REFERENCE_BINARY) + commandArgs(args, dir));
}

// env is placed before the command as shell assignments, so those variables reach only this run.
// timeout wraps mpiexec, so a run that hangs ends with status 124 after kTimeLimit seconds and
// fails the status checks instead of stopping the suite.
CommandResult runRanks(int ranks, const std::vector<std::string>& args, const TempDir& dir,
                       const std::string& binary = VELQUOR_PROFILE_BINARY, const std::string& env = "") {
    return runShell(env + " timeout " + std::to_string(kTimeLimit) + " " VELQUOR_MPIEXEC " -np " +
                    std::to_string(ranks) + " " + shellQuoted(binary) + commandArgs(args, dir));
}

// One command line to compare. The names in files are read from both run directories after each
// run and must match byte for byte.
struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> files;  // written into {dir}
};

// Each case runs the reference once, in its own directory. Then every rank count runs in a fresh
// directory, so files left by one run cannot satisfy another's checks.
TEST(MpiProfile, EveryRankCountGivesTheSingleProcessOutput) {
    const std::vector<Case> kinds = {
        {"census of a sparse network, TSV on standard output", {"{data}celegans-neural.txt"}, {}},
        {"census of a dense network, JSON", {"-f", "json", "-o", "{dir}census.json", "{data}florida-bay-wet.txt"},
         {"census.json"}},
        {"roles", {"--node-roles", "{dir}roles.csv", "-f", "csv", "-o", "{dir}census.csv", "{data}celegans-neural.txt"},
         {"roles.csv", "census.csv"}},
        {"roles of a dense network", {"--node-roles", "{dir}roles.tsv", "-o", "{dir}census.tsv",
                                      "{data}florida-bay-wet.txt"},
         {"roles.tsv", "census.tsv"}},
        {"a batch of three networks, each taken by the ranks in turn",
         {"--random", "5", "--seed", "2", "{data}ecoli-transcription.txt", "{data}florida-bay-wet.txt",
          "{data}celegans-neural.txt"},
         {}},
        {"significance (7 networks: blocks of unequal size)",
         {"--random", "7", "--seed", "5", "--switches", "2", "-f", "json", "-o", "{dir}sig.json", "--plot",
          "{dir}sig.svg", "{data}ecoli-transcription.txt"},
         {"sig.json", "sig.svg"}},
        {"significance over three rounds of randomised networks",
         {"--random", "2100", "--seed", "3", "--switches", "0.5", "-f", "json", "-o", "{dir}rounds.json",
          "{data}ecoli-transcription.txt"},
         {"rounds.json"}},
        {"4-node census, roles and significance (7 networks)",
         {"--size", "4", "--random", "7", "--seed", "5", "--switches", "2", "--node-roles", "{dir}quad-roles.tsv", "-o",
          "{dir}quads.tsv", "{data}ecoli-transcription.txt"},
         {"quad-roles.tsv", "quads.tsv"}},
        {"4-node census in JSON on standard output", {"--size", "4", "-f", "json", "{data}celegans-neural.txt"}, {}},
    };
    struct Ranks {
        int ranks;
        const char* threads;  // per rank
    };
    // Rank counts 1 to 4, with 2 or 1 threads per rank. Thread counts and rank counts are both
    // varied against one reference.
    const std::vector<Ranks> runs = {{1, "2"}, {2, "1"}, {3, "2"}, {4, "1"}};
    for (const Case& c : kinds) {
        std::vector<std::string> args = c.args;
        TempDir expectedDir;
        // The reference runs without --threads, so a match also shows that the thread count does
        // not change the output.
        const CommandResult expected = runReference(args, expectedDir);
        // ASSERT stops the whole test, since a failing reference would make every later comparison
        // meaningless.
        ASSERT_EQ(expected.status, 0) << c.what << ": " << expected.err;
        for (const Ranks& r : runs) {
            // --threads goes before the case's own arguments, so the case's file names stay last.
            std::vector<std::string> withThreads = {"--threads", r.threads};
            withThreads.insert(withThreads.end(), args.begin(), args.end());
            TempDir dir;
            const CommandResult got = runRanks(r.ranks, withThreads, dir);
            const std::string where = std::string(c.what) + ", K = " + std::to_string(r.ranks);
            EXPECT_EQ(got.status, 0) << where << ": " << got.err;
            EXPECT_EQ(got.out, expected.out) << where;
            EXPECT_EQ(got.err, expected.err) << where;
            for (const std::string& f : c.files)
                EXPECT_EQ(readFile(dir.file(f)), readFile(expectedDir.file(f))) << where << ": " << f;
            // Besides matching the named files, the MPI run must leave exactly the same directory
            // entries, with no extra or leftover files from any rank.
            EXPECT_EQ(dir.entries(), expectedDir.entries()) << where;
        }
    }
}

TEST(MpiProfile, FailingRunsEndEveryRankWithRankZerosMessage) {
    struct Failure {
        const char* what;
        // An empty content selects the missing-file path, so no failure case can use an empty
        // input file.
        std::string content;  // of {dir}in.txt, or empty for the missing file {dir}missing.txt
        std::vector<std::string> options;
        std::string env;      // VELQUOR_FAIL_*: the failing-rank binary
    };
    // The failing-rank cases read a valid network, so the only failure comes from the allocation
    // limit set in env.
    const std::string celegans = readFile(VELQUOR_TEST_DATA "/celegans-neural.txt");
    const std::vector<Failure> failures = {
        {"missing file", "", {}, ""},
        {"malformed file", "1 2\n3\n", {}, ""},
        {"rank 0 out of memory while reading", celegans, {}, "VELQUOR_FAIL_RANK=0 VELQUOR_FAIL_ABOVE=4096"},
        {"rank 1 out of memory taking the network", celegans, {}, "VELQUOR_FAIL_RANK=1 VELQUOR_FAIL_ABOVE=4096"},
        {"rank 2 out of memory counting roles (the network taken)", celegans, {"--node-roles", "{dir}roles.tsv"},
         "VELQUOR_FAIL_RANK=2 VELQUOR_FAIL_ABOVE=60000"},
    };
    for (const Failure& f : failures) {
        TempDir dir;
        const bool missing = f.content.empty();
        // For the missing-file case nothing is written, so the directory starts empty.
        if (!missing) writeFile(dir.file("in.txt"), f.content);
        std::vector<std::string> args = f.options;
        args.insert(args.end(), {"-o", "{dir}out.tsv", missing ? "{dir}missing.txt" : "{dir}in.txt"});
        // The single-process command's message (an allocation failure: its own words).
        const std::string message =
            f.env.empty() ? runReference(args, dir).err : std::string("velquor-profile: not enough memory\n");
        // Three ranks in every case, so a failure on rank 1 or 2 must still reach rank 0, and all
        // three ranks must end.
        const CommandResult got = f.env.empty() ? runRanks(3, args, dir)
                                                : runRanks(3, args, dir, VELQUOR_FAILING_RANK_BINARY, f.env);
        EXPECT_EQ(got.status, 1) << f.what << ": " << got.err;
        // rfind(message, 0) == 0 means standard error starts with the message.
        EXPECT_EQ(got.err.rfind(message, 0), 0u) << f.what << ": " << got.err;
        // Searching from position 1 finds any second copy, for example one printed by another
        // rank.
        EXPECT_EQ(got.err.find(message, 1), std::string::npos) << f.what << ": printed twice";
        EXPECT_EQ(got.out, "") << f.what;
        // No out.tsv may remain; only the input that the test wrote (if any) is left.
        EXPECT_EQ(dir.entries(), missing ? std::vector<std::string>{} : std::vector<std::string>{"in.txt"}) << f.what;
    }
}

}  // namespace
}  // namespace velquor
