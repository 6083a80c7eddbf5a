// The velquor binary under injected faults: allocations, file calls and thread creation
// made to fail one at a time by the preloaded library of fault_inject.cpp, and runs under
// an address-space limit.
//
// Every run must end in one of two ways: the right result file and status 0 with nothing
// logged, or its one message logged and status 255 with the earlier result file kept byte
// for byte. No other file may be left behind (no temporary file, no empty log).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fault_harness.h"
#include "test_networks.h"

namespace velquor {
namespace {

const char* const kNoMemory = "Error: not enough memory!";
const char* const kWriteFailed = "Error writing result file!";
const char* const kReadFailed = "Error reading file!";
const char* const kEarlier = "an earlier result\n";  // the result file before each run
const char* const kTemp = "velquor-";                // in the temporary result file's name

using faulttest::FaultRun;
using faulttest::Injection;
using faulttest::Problems;
using faulttest::Report;
using faulttest::runInjected;

// A scratch directory holding the input as net.txt and an earlier result file.
struct Scene {
    testing::TempDir dir;
    explicit Scene(const std::string& input) {
        testing::writeFile(dir.file("net.txt"), input);
        testing::writeFile(dir.file("net_MAT.txt"), kEarlier);
    }
};

std::string dataText(const std::string& name) { return testing::readFile(testing::testData(name)); }

// The result file a run without faults writes for `input` with `flags`.
std::string cleanResult(const std::string& input, const std::vector<std::string>& flags) {
    Scene scene(input);
    std::vector<std::string> args = {"net.txt"};
    args.insert(args.end(), flags.begin(), flags.end());
    const testing::RunResult run = testing::runVelquor(scene.dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.output;
    return testing::readFile(scene.dir.file("net_MAT.txt"));
}

// What is wrong with a run that had to end with `expected` and status 0, or with
// `message` and status 255; empty when nothing is. `message` null allows only success.
std::string judge(const Scene& scene, const testing::RunResult& run, const std::string& expected, const char* message) {
    const std::string result = testing::readFile(scene.dir.file("net_MAT.txt"));
    const std::set<std::string> files = testing::listing(scene.dir.path());
    const std::set<std::string> inputAndResult = {"net.txt", "net_MAT.txt"};
    std::ostringstream wrong;
    if (run.status == 0) {
        if (result != expected) wrong << "status 0 with a wrong result: \"" << result.substr(0, 40) << "\"; ";
        if (!run.output.empty()) wrong << "status 0 printed \"" << run.output << "\"; ";
        if (files != inputAndResult) wrong << "status 0 left " << files.size() << " files; ";
    } else if (run.status == 255 && message) {
        if (!testing::isLogLine(run.output, message)) wrong << "status 255 printed \"" << run.output << "\"; ";
        if (testing::readFile(scene.dir.file("error.log")) != run.output) wrong << "error.log differs from the output; ";
        if (result != kEarlier) wrong << "the earlier result became \"" << result.substr(0, 40) << "\"; ";
        std::set<std::string> withLog = inputAndResult;
        withLog.insert("error.log");
        if (files != withLog) wrong << "status 255 left " << files.size() << " files; ";
    } else {
        wrong << "status " << run.status << ", output \"" << run.output.substr(0, 200) << "\"; ";
    }
    return wrong.str();
}

struct SweepCase {
    const char* name;
    const char* data;
    std::vector<std::string> flags;
};

const SweepCase kSweepCases[] = {
    {"link list", "ecoli-transcription.txt", {}},
    {"link list -par", "ecoli-transcription.txt", {"-par"}},
    {"matrix", "florida-bay-wet.matrix.txt", {"-am"}},
    {"matrix -par", "florida-bay-wet.matrix.txt", {"-am", "-par"}},
};

bool parallel(const SweepCase& c) { return !c.flags.empty() && c.flags.back() == "-par"; }

std::vector<std::string> argsOf(const SweepCase& c) {
    std::vector<std::string> args = {"net.txt"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    return args;
}

// The calls of `kind` a run of the case makes without faults (the largest of a few runs,
// as parallel runs may differ).
uint64_t callsOf(const SweepCase& c, const std::string& kind, const std::string& file = "") {
    uint64_t most = 0;
    for (int round = 0; round < 3; ++round) {
        Scene scene(dataText(c.data));
        const FaultRun clean = runInjected(scene.dir, argsOf(c), {"", file});
        EXPECT_TRUE(clean.report.returned) << c.name;
        most = std::max(most, clean.report.calls(kind));
    }
    return most;
}

// The harness itself: what it fails is what the binary's code calls. operator new and
// std::vector reach malloc (or aligned_alloc), std::thread reaches pthread_create, and
// stdio's fopen and fread are covered although glibc opens and reads inside them.
TEST(FaultHarness, FailsTheCallsItNames) {
    SKIP_WITHOUT_INJECTION();
    const std::pair<const char*, const char*> cases[] = {
        {"new", "alloc:1"}, {"aligned-new", "alloc:1"}, {"vector", "alloc:1"},
        {"fopen", "open:1"}, {"fread", "read:1"},       {"thread", "thread:1"},
    };
    testing::TempDir dir;
    for (auto [call, fault] : cases) {
        testing::RunSetup setup;
        setup.program = VELQUOR_FAULT_PROBE;
        EXPECT_EQ(runInjected(dir, {call}, {"", ""}, setup).run.output, "ok\n") << call;
        const FaultRun failed = runInjected(dir, {call}, {fault, ""}, setup);
        EXPECT_EQ(failed.run.output, "failed\n") << call;
        EXPECT_TRUE(failed.report.returned) << call;
    }
}

// Every allocation of a run fails in turn (alone, and with every later one too, which
// the log line must survive).
TEST(FaultSweep, EveryAllocationFails) {
    SKIP_WITHOUT_INJECTION();
    Problems problems;
    for (const SweepCase& c : kSweepCases) {
        const std::string expected = cleanResult(dataText(c.data), c.flags);
        const uint64_t total = callsOf(c, "alloc");
        EXPECT_GT(total, 10u) << c.name;
        for (uint64_t k = 1; k <= total; ++k) {
            for (const char* onward : {"", "+"}) {
                Scene scene(dataText(c.data));
                const FaultRun run = runInjected(scene.dir, argsOf(c), {"alloc:" + std::to_string(k) + onward, ""});
                std::string wrong = judge(scene, run.run, expected, kNoMemory);
                // A sequential run makes the same calls every time: its k-th must have failed.
                if (!parallel(c) && run.report.returned && run.report.fired("alloc") == 0) wrong += "no fault fired; ";
                problems.note(std::string(c.name) + ", allocation " + std::to_string(k) + onward, wrong, run.report);
            }
        }
    }
    EXPECT_TRUE(problems.lines.empty()) << problems.text();
}

// Every way the temporary result file can fail, on a counted run and on a warning run
// that writes zeros: the earlier result stays, the temporary file goes, one message.
TEST(FaultFiles, ResultFileFailures) {
    SKIP_WITHOUT_INJECTION();
    const std::string counted = dataText("ecoli-transcription.txt");
    const std::string warning = "0\t1\n1\t2\n";  // two lines: zeros and a warning
    struct Row {
        const char* faults;
        const char* message;  // null: the run must still succeed
    };
    const Row rows[] = {
        {"open:1:EACCES", kWriteFailed}, {"open:1:ENOSPC", kWriteFailed},  {"open:1:ENOMEM", kNoMemory},
        {"write:1:EIO", kWriteFailed},   {"write:1:ENOSPC", kWriteFailed}, {"write:1:EFBIG", kWriteFailed},
        {"write:1:SHORT,write:2+:ENOSPC", kWriteFailed},                    {"fsync:1:EIO", kWriteFailed},
        {"close:1:EIO", kWriteFailed},   {"rename:1:EIO", kWriteFailed},   {"rename:1:ENOSPC", kWriteFailed},
        {"write:1:SHORT", nullptr},      {"write:1:EINTR", nullptr},
    };
    Problems problems;
    for (const std::string& input : {counted, warning}) {
        const std::string expected = cleanResult(input, {});
        const std::string runName = input == warning ? "warning run, " : "counted run, ";
        for (const Row& row : rows) {
            if (!row.message && input == warning) continue;  // a success there logs the warning
            Scene scene(input);
            const FaultRun run = runInjected(scene.dir, {"net.txt"}, {row.faults, kTemp});
            std::string wrong = judge(scene, run.run, expected, row.message);
            if (row.message && run.run.status == 0) wrong += "the fault did not end the run; ";
            problems.note(runName + row.faults, wrong, run.report);
        }
    }
    EXPECT_TRUE(problems.lines.empty()) << problems.text();
}

// The result path itself is never opened: it is only renamed over, so whoever reads it
// while a run rewrites it sees the earlier file or the new one, never a part.
TEST(FaultFiles, ResultPathIsOnlyReplaced) {
    SKIP_WITHOUT_INJECTION();
    for (const SweepCase& c : kSweepCases) {
        Scene scene(dataText(c.data));
        const FaultRun run = runInjected(scene.dir, argsOf(c), {"", "_MAT.txt"});
        EXPECT_EQ(run.run.status, 0) << c.name;
        EXPECT_EQ(run.report.calls("open"), 0u) << c.name;
        EXPECT_EQ(run.report.calls("rename"), 1u) << c.name;
    }
}

// A log line is appended whole or not at all; a log that this run created and could not
// write is removed again; the line is printed either way.
TEST(FaultFiles, LogLineWholeOrNotAtAll) {
    SKIP_WITHOUT_INJECTION();
    const std::string earlierLog = "Tue Dec 15 10:00:00 2026: Error opening file!\n";
    struct Row {
        const char* faults;
        bool logBefore;  // error.log exists before the run
    };
    const Row rows[] = {
        {"write:1:ENOSPC", false}, {"write:1:EFBIG", false},         {"open:1:ENOMEM", false},
        {"open:2:ENOSPC", false},  {"write:1:SHORT,write:2:ENOSPC", true}, {"write:1:EIO", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.faults);
        testing::TempDir dir;
        if (row.logBefore) testing::writeFile(dir.file("error.log"), earlierLog);
        const FaultRun run = runInjected(dir, {}, {row.faults, "error.log"});
        EXPECT_EQ(run.run.status, 255);
        EXPECT_TRUE(testing::isLogLine(run.run.output, "Not enough input arguments!")) << run.run.output;
        EXPECT_GE(run.report.fired("write") + run.report.fired("open"), 1u);
        if (row.logBefore)
            EXPECT_EQ(testing::readFile(dir.file("error.log")), earlierLog);
        else
            EXPECT_TRUE(testing::listing(dir.path()).empty());
    }
}

// A read error at any read of the input ends the run with the read message; a read that
// is short or interrupted is not an error.
TEST(FaultReads, ReadErrorsAtEveryRead) {
    SKIP_WITHOUT_INJECTION();
    Problems problems;
    for (const SweepCase& c : kSweepCases) {
        const std::string expected = cleanResult(dataText(c.data), c.flags);
        const uint64_t total = callsOf(c, "read", "net.txt");
        EXPECT_GE(total, 1u) << c.name;
        for (uint64_t k = 1; k <= total; ++k) {
            Scene scene(dataText(c.data));
            const FaultRun run = runInjected(scene.dir, argsOf(c), {"read:" + std::to_string(k) + ":EIO", "net.txt"});
            std::string wrong = judge(scene, run.run, expected, kReadFailed);
            if (run.run.status == 0) wrong += "the read error was not reported; ";
            problems.note(std::string(c.name) + ", EIO at read " + std::to_string(k), wrong, run.report);
        }
        for (const char* error : {"SHORT", "EINTR"}) {
            Scene scene(dataText(c.data));
            const FaultRun run = runInjected(scene.dir, argsOf(c), {std::string("read:1:") + error, "net.txt"});
            problems.note(std::string(c.name) + ", read 1 " + error, judge(scene, run.run, expected, nullptr),
                          run.report);
        }
    }
    EXPECT_TRUE(problems.lines.empty()) << problems.text();
}

// Opening the input: ENOMEM is memory in both formats; any other failure is a file that
// cannot be opened, which a link list reads as no links (zeros and the warning) and a
// matrix reports.
TEST(FaultReads, OpenFailures) {
    SKIP_WITHOUT_INJECTION();
    const std::string list = dataText("ecoli-transcription.txt"), matrix = dataText("florida-bay-wet.matrix.txt");
    const std::string zeros = cleanResult("", {});
    struct Row {
        const std::string* input;
        std::vector<std::string> flags;
        const char* faults;
        const char* message;
        int status;
    };
    const Row rows[] = {
        {&list, {}, "open:1:ENOMEM", kNoMemory, 255},
        {&list, {"-par"}, "open:1:ENOMEM", kNoMemory, 255},
        {&matrix, {"-am"}, "open:1:ENOMEM", kNoMemory, 255},
        {&matrix, {"-am"}, "open:1:EACCES", "Error opening file!", 255},
        {&list, {}, "open:1:EACCES", "Warning: not enough links detected!", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.faults) + (row.flags.empty() ? "" : " " + row.flags[0]));
        Scene scene(*row.input);
        std::vector<std::string> args = {"net.txt"};
        args.insert(args.end(), row.flags.begin(), row.flags.end());
        const FaultRun run = runInjected(scene.dir, args, {row.faults, "net.txt"});
        EXPECT_EQ(run.report.fired("open"), 1u);
        EXPECT_EQ(run.run.status, row.status);
        EXPECT_TRUE(testing::isLogLine(run.run.output, row.message)) << run.run.output;
        EXPECT_EQ(testing::readFile(scene.dir.file("net_MAT.txt")), row.status == 0 ? zeros : kEarlier);
        EXPECT_EQ(testing::listing(scene.dir.path()), (std::set<std::string>{"error.log", "net.txt", "net_MAT.txt"}));
    }
}

// -par when threads cannot be created: the first, each one in turn, or none at all.
// The threads that exist do all the work, with the same result.
TEST(FaultThreads, ParallelRunsWithTheThreadsItGets) {
    SKIP_WITHOUT_INJECTION();
    Problems problems;
    for (const SweepCase& c : kSweepCases) {
        if (!parallel(c)) continue;
        const std::vector<std::string> sequential(c.flags.begin(), c.flags.end() - 1);
        const std::string expected = cleanResult(dataText(c.data), sequential);
        const uint64_t total = callsOf(c, "thread");
        std::vector<std::string> faults = {"thread:1+"};
        for (uint64_t k = 1; k <= total; ++k) faults.push_back("thread:" + std::to_string(k));
        for (const std::string& fault : faults) {
            Scene scene(dataText(c.data));
            const FaultRun run = runInjected(scene.dir, argsOf(c), {fault, ""});
            problems.note(std::string(c.name) + ", " + fault, judge(scene, run.run, expected, nullptr), run.report);
        }
    }
    EXPECT_TRUE(problems.lines.empty()) << problems.text();
}

// Address-space limits from too small to start counting up to enough: each run ends with
// the right result or with the memory message, never by a signal. The network is large
// enough that the limits fall inside the reading and the count.
TEST(FaultMemory, AddressSpaceLimits) {
    SKIP_WITHOUT_INJECTION();
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> node(0, 19999);
    std::string input;
    for (int link = 0; link < 200000; ++link) input += std::to_string(node(rng)) + "\t" + std::to_string(node(rng)) + "\n";
    Problems problems;
    for (const std::vector<std::string>& flags : {std::vector<std::string>{}, {"-par"}}) {
        const std::string expected = cleanResult(input, flags);
        std::vector<std::string> args = {"net.txt"};
        args.insert(args.end(), flags.begin(), flags.end());
        bool succeeded = false;
        for (int64_t mib = 8; mib <= 512 && !succeeded; mib += mib < 64 ? 2 : 16) {
            Scene scene(input);
            testing::RunSetup setup;
            setup.memoryLimit = mib << 20;
            setup.mergeErrors = true;
            const testing::RunResult run = testing::runVelquor(scene.dir.path(), args, setup);
            succeeded = run.status == 0;
            problems.note((flags.empty() ? "" : "-par, ") + std::to_string(mib) + " MiB",
                          judge(scene, run, expected, kNoMemory), Report());
        }
        EXPECT_TRUE(succeeded) << "no limit up to 512 MiB let the run count";
    }
    EXPECT_TRUE(problems.lines.empty()) << problems.text();
}

}  // namespace
}  // namespace velquor
