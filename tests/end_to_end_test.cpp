// The built program run in a scratch directory: exit status, result file, log line and
// standard output of each kind of run, checked together.
#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_networks.h"

namespace velquor {
namespace {

namespace fs = std::filesystem;
using testing::Net;

const char* const kDirectory = "<directory>";  // file content that makes a directory instead
const char* const kReadError = "<read error>";  // makes a link to a file whose reading fails (EIO)
const char* const kWorked = "1\t2\n2\t3\n3\t1\n3\t4\n";
const char* const kWorkedResult =
    "1\t1\n2\t1\n3\t0\n4\t0\n5\t0\n6\t0\n7\t0\n8\t0\n9\t1\n10\t0\n11\t0\n12\t0\n13\t0\n";

std::string resultText(const std::array<int64_t, 13>& counts) {
    std::string text;
    for (int c = 0; c < 13; ++c) text += std::to_string(c + 1) + "\t" + std::to_string(counts[c]) + "\n";
    return text;
}

const std::string kZeros = resultText({});

// The run logged exactly `message`: one line in error.log, the same line on stdout.
void expectLogged(const testing::TempDir& dir, const testing::RunResult& run, const std::string& message) {
    const std::string log = testing::readFile(dir.file("error.log"));
    EXPECT_EQ(log, run.output);
    EXPECT_TRUE(testing::isLogLine(log, message)) << log;
}

struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // made before the run
    std::vector<std::string> args;
    std::string resultName;  // the result file the run writes; empty for none
    std::string result;
    const char* message;  // the one logged line; null for none
    int status;
};

void runRow(const Row& row) {
    SCOPED_TRACE(row.name);
    testing::TempDir dir;
    std::set<std::string> expectedFiles;
    for (const auto& [name, content] : row.files) {
        if (content == kDirectory)
            fs::create_directories(dir.file(name));
        else if (content == kReadError)
            fs::create_symlink("/proc/self/mem", dir.file(name));  // address 0 of the reading process
        else
            testing::writeFile(dir.file(name), content);
        expectedFiles.insert(name);
    }
    const testing::RunResult run = testing::runVelquor(dir.path(), row.args);
    EXPECT_EQ(run.status, row.status);
    if (!row.resultName.empty()) {
        expectedFiles.insert(row.resultName);
        EXPECT_EQ(testing::readFile(dir.file(row.resultName)), row.result);
    }
    if (row.message) {
        expectedFiles.insert("error.log");
        expectLogged(dir, run, row.message);
    } else {
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(testing::listing(dir.path()), expectedFiles);
}

TEST(EndToEnd, OutcomeTable) {
    const std::string cycle = resultText(testing::oracleClasses(testing::netFromLinks(3, {{0, 1}, {1, 2}, {2, 0}})));
    const char* const tooFewLinks = "Warning: not enough links detected!";
    const char* const tooFewNodes = "Warning: not enough nodes detected!";
    const char* const writeFailed = "Error writing result file!";
    const char* const tooLarge = "Error: node number too large!";
    const Row rows[] = {
        {"no argument", {}, {}, "", "", "Not enough input arguments!", 255},
        {"worked example", {{"net.txt", kWorked}}, {"net.txt"}, "net_MAT.txt", kWorkedResult, nullptr, 0},
        {"old result rewritten", {{"net.txt", kWorked}, {"net_MAT.txt", std::string(500, '9')}}, {"net.txt"},
         "net_MAT.txt", kWorkedResult, nullptr, 0},
        {"matrix counted", {{"net.txt", "0\t1\t0\n0\t0\t1\n1\t0\t0\n"}}, {"net.txt", "-am"}, "net_MAT.txt", cycle, nullptr, 0},
        {"matrix, no file", {}, {"net.txt", "-am"}, "", "", "Error opening file!", 255},
        {"matrix, a directory", {{"net.txt", kDirectory}}, {"net.txt", "-am"}, "", "", "Error opening file!", 255},
        {"matrix, two columns", {{"net.txt", "0\t1\n1\t0\n0\t0\n"}}, {"net.txt", "-am"}, "net_MAT.txt", kZeros, nullptr, 0},
        {"matrix, empty file", {{"net.txt", ""}}, {"net.txt", "-am"}, "net_MAT.txt", kZeros, nullptr, 0},
        {"link list read as matrix", {{"net.txt", kWorked}}, {"net.txt", "x", "-am"}, "net_MAT.txt", kZeros, nullptr, 0},
        {"two lines", {{"net.txt", "1\t2\n2\t3\n"}}, {"net.txt"}, "net_MAT.txt", kZeros, tooFewLinks, 0},
        {"no file", {}, {"net.txt"}, "net_MAT.txt", kZeros, tooFewLinks, 0},
        {"a directory", {{"net.txt", kDirectory}}, {"net.txt"}, "net_MAT.txt", kZeros, tooFewLinks, 0},
        {"nodes 0, 1, 2 only", {{"net.txt", "0\t1\n1\t2\n2\t0\n"}}, {"net.txt", "-par"}, "net_MAT.txt", kZeros, tooFewNodes, 0},
        {"read error", {{"net.txt", kReadError}}, {"net.txt"}, "", "", "Error reading file!", 255},
        {"matrix, read error", {{"net.txt", kReadError}}, {"net.txt", "-am"}, "", "", "Error reading file!", 255},
        {"node 2147483647", {{"net.txt", "1\t2\n2\t3\n3\t2147483647\n"}}, {"net.txt"}, "", "", tooLarge, 255},
        {"node 99999999999", {{"net.txt", "99999999999\t1\n1\t2\n2\t3\n"}}, {"net.txt"}, "", "", tooLarge, 255},
        {"node 2147483646 is counted", {{"net.txt", "1\t2\n2\t3\n3\t1\n3\t2147483646\n"}}, {"net.txt"}, "net_MAT.txt",
         kWorkedResult, nullptr, 0},
        {"result path is a directory", {{"net.txt", kWorked}, {"net_MAT.txt", kDirectory}}, {"net.txt"}, "", "",
         writeFailed, 255},
        {"zeros not written, links warning not logged", {{"net.txt", "1\t2\n"}, {"net_MAT.txt", kDirectory}},
         {"net.txt"}, "", "", writeFailed, 255},
        {"zeros not written, nodes warning not logged", {{"net.txt", "0\t1\n1\t2\n2\t0\n"}, {"net_MAT.txt", kDirectory}},
         {"net.txt"}, "", "", writeFailed, 255},
        {"matrix zeros not written", {{"net.txt", "0\t1\n"}, {"net_MAT.txt", kDirectory}}, {"net.txt", "-am"}, "", "",
         writeFailed, 255},
        {"input below a missing directory", {}, {"nodir/x.txt"}, "", "", writeFailed, 255},
        {"-am as the input path", {{"-am", kWorked}}, {"-am"}, "_MAT.txt", kWorkedResult, nullptr, 0},
        {"-INFO as the input path", {{"-INFO", kWorked}}, {"-INFO", "-par"}, "-_MAT.txt", kWorkedResult, nullptr, 0},
        {"flags are case-sensitive", {{"net.txt", kWorked}}, {"net.txt", "-AM"}, "net_MAT.txt", kWorkedResult, nullptr, 0},
        {"four arguments: flags not read", {{"net.txt", kWorked}}, {"net.txt", "-am", "-par", "x"}, "net_MAT.txt",
         kWorkedResult, nullptr, 0},
    };
    for (const Row& row : rows) runRow(row);
}

TEST(EndToEnd, InfoPrintsTheBannerOnly) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-info"}, {"-info", "net.txt", "-am"}}) {
        testing::TempDir dir;
        testing::writeFile(dir.file("net.txt"), kWorked);
        const testing::RunResult run = testing::runVelquor(dir.path(), args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output,
                  "\n\n\tVelquor\n\t\tversion: 2.0\n"
                  "\t\tby the Velquor developers: 3-node motif census of directed networks\n"
                  "\t\tdocumentation: README.md of the Velquor sources\n\n");
        EXPECT_EQ(testing::listing(dir.path()), std::set<std::string>{"net.txt"});
    }
}

// The log goes to the working directory, one appended line per run, and its stamp is
// ctime's text of the moment of the run.
TEST(EndToEnd, LogFile) {
    testing::TempDir dir;
    fs::create_directory(dir.file("sub"));
    testing::writeFile(dir.file("sub/net.txt"), "1\t2\n");
    const std::time_t before = std::time(nullptr);
    const testing::RunResult first = testing::runVelquor(dir.path(), {"sub/net.txt"});
    const testing::RunResult second = testing::runVelquor(dir.path(), {});
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 255);
    EXPECT_EQ(testing::readFile(dir.file("sub/net_MAT.txt")), kZeros);
    EXPECT_EQ(testing::listing(dir.path()), (std::set<std::string>{"error.log", "sub", "sub/net.txt", "sub/net_MAT.txt"}));
    const std::string log = testing::readFile(dir.file("error.log"));
    EXPECT_EQ(log, first.output + second.output);
    ASSERT_EQ(first.output.size(), 24u + 2 + 35 + 1) << first.output;
    EXPECT_EQ(first.output.substr(24), ": Warning: not enough links detected!\n");
    EXPECT_EQ(second.output.substr(24), ": Not enough input arguments!\n");
    for (const std::string& line : {first.output, second.output}) {
        bool matched = false;
        for (std::time_t t = before; t <= after && !matched; ++t) matched = line.compare(0, 24, std::ctime(&t), 24) == 0;
        EXPECT_TRUE(matched) << line;
    }

    // A log that cannot be opened: the line is still printed.
    testing::TempDir blocked;
    fs::create_directory(blocked.file("error.log"));
    const testing::RunResult run = testing::runVelquor(blocked.path(), {"net.txt", "-am"});
    EXPECT_EQ(run.status, 255);
    ASSERT_EQ(run.output.size(), 24u + 2 + 19 + 1) << run.output;
    EXPECT_EQ(run.output.substr(24), ": Error opening file!\n");
}

// A network given as a link list and as a matrix gives the same result file.
TEST(EndToEnd, LinkListAndMatrixAgree) {
    std::mt19937_64 rng(77);
    testing::TempDir dir;
    std::vector<std::pair<std::string, std::string>> pairs = {
        {testing::testData("florida-bay-wet.txt"), testing::testData("florida-bay-wet.matrix.txt")}};
    for (int round = 0; round < 6; ++round) {
        const Net net = testing::randomNet(rng, 8 + 9 * round, 0.1 + 0.15 * round, 0.2);
        const std::string list = dir.file("list" + std::to_string(round) + ".txt");
        const std::string matrix = dir.file("matrix" + std::to_string(round) + ".txt");
        testing::writeFile(list, testing::linkListText(net));
        testing::writeFile(matrix, testing::matrixText(net));
        pairs.emplace_back(list, matrix);
    }
    for (const auto& [list, matrix] : pairs) {
        const fs::path listCopy = dir.file("a.txt"), matrixCopy = dir.file("b.txt");
        fs::copy_file(list, listCopy, fs::copy_options::overwrite_existing);
        fs::copy_file(matrix, matrixCopy, fs::copy_options::overwrite_existing);
        ASSERT_EQ(testing::runVelquor(dir.path(), {"a.txt"}).status, 0) << list;
        ASSERT_EQ(testing::runVelquor(dir.path(), {"b.txt", "-am"}).status, 0) << matrix;
        const std::string fromList = testing::readFile(dir.file("a_MAT.txt"));
        EXPECT_NE(fromList, kZeros) << list;
        EXPECT_EQ(fromList, testing::readFile(dir.file("b_MAT.txt"))) << list;
    }
    EXPECT_FALSE(fs::exists(dir.file("error.log")));
}

// A stack limit that no thread's stack can be had for: new threads get stacks of the
// limit's size, and the system refuses a mapping beyond its memory and swap. (Far larger
// limits move the mappings where the thread sanitizer does not expect them.)
int64_t unobtainableStack() {
    struct sysinfo info;
    if (sysinfo(&info) != 0) return -1;
    return 2 * static_cast<int64_t>(info.totalram + info.totalswap) * info.mem_unit;
}

// The ways a parallel run is set up: on one processor, on all, and where no thread can be
// created.
std::vector<std::pair<std::string, testing::RunSetup>> parallelSetups() {
    std::vector<std::pair<std::string, testing::RunSetup>> setups(3);
    setups[0].first = "one processor";
    setups[0].second.processors = 1;
    setups[1].first = "all processors";
    setups[2].first = "no thread can be created";
    setups[2].second.stackLimit = unobtainableStack();
    return setups;
}

// A parallel run writes the same bytes as a sequential one, whatever threads it gets.
TEST(EndToEnd, ParallelEqualsSequential) {
    testing::TempDir dir;
    struct Input {
        std::string name;
        bool matrix;
    };
    std::vector<Input> inputs = {{"worked.txt", false}, {"ecoli.txt", false}, {"celegans.txt", false},
                                 {"florida.txt", true}, {"wide.txt", false}};
    testing::writeFile(dir.file("worked.txt"), kWorked);
    fs::copy_file(testing::testData("ecoli-transcription.txt"), dir.file("ecoli.txt"));
    fs::copy_file(testing::testData("celegans-neural.txt"), dir.file("celegans.txt"));
    fs::copy_file(testing::testData("florida-bay-wet.matrix.txt"), dir.file("florida.txt"));

    // Node numbers up to three million: too wide for a dense matrix, counted from links.
    // Its counts are those of the same links renumbered 0..n-1 in order.
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> id(0, 3000000);
    std::set<int> ids = {3000000};
    while (ids.size() < 150) ids.insert(id(rng));
    const std::vector<int> sorted(ids.begin(), ids.end());
    Net compact = testing::randomNet(rng, static_cast<int>(sorted.size()), 0.05);
    compact.at(compact.n - 1, 0) = 1;
    std::string wide;
    for (int i = 0; i < compact.n; ++i)
        for (int j = 0; j < compact.n; ++j)
            if (compact.at(i, j)) wide += std::to_string(sorted[i]) + "\t" + std::to_string(sorted[j]) + "\n";
    testing::writeFile(dir.file("wide.txt"), wide);

    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        std::vector<std::string> args = {input.name};
        if (input.matrix) args.push_back("-am");
        ASSERT_EQ(testing::runVelquor(dir.path(), args).status, 0);
        const std::string result = dir.file(input.name.substr(0, input.name.size() - 4) + "_MAT.txt");
        const std::string sequential = testing::readFile(result);
        ASSERT_NE(sequential, kZeros);
        if (input.name == "wide.txt") {
            EXPECT_EQ(sequential, resultText(testing::oracleClasses(compact)));
        }
        args.push_back("-par");
        for (const auto& [name, setup] : parallelSetups()) {
            fs::remove(result);
            const testing::RunResult run = testing::runVelquor(dir.path(), args, setup);
            EXPECT_EQ(run.status, 0) << name;
            EXPECT_EQ(run.output, "") << name;
            EXPECT_EQ(testing::readFile(result), sequential) << name;
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("error.log")));
}

// Under a file-size limit every write fails (EFBIG; the run ignores SIGXFSZ, which would
// end it): the earlier result stays byte for byte, no temporary file stays, and a log
// the run could not write is not left behind empty; the line is still printed.
TEST(EndToEnd, FileSizeLimitKeepsTheEarlierResult) {
    testing::RunSetup limited;
    limited.fileSizeLimit = 0;
    {
        testing::TempDir dir;
        if (testing::runVelquor(dir.path(), {"-info"}, limited).status != 0)
            GTEST_SKIP() << "this build cannot start under a file-size limit (the thread sanitizer writes a file first)";
    }
    const std::string earlier = "an earlier result\n", earlierLog = "Tue Dec 15 10:00:00 2026: Error opening file!\n";
    for (const char* input : {kWorked, "1\t2\n"}) {
        for (const bool logBefore : {false, true}) {
            SCOPED_TRACE(std::string(input) + (logBefore ? ", with a log" : ""));
            testing::TempDir dir;
            testing::writeFile(dir.file("net.txt"), input);
            testing::writeFile(dir.file("net_MAT.txt"), earlier);
            if (logBefore) testing::writeFile(dir.file("error.log"), earlierLog);
            const testing::RunResult run = testing::runVelquor(dir.path(), {"net.txt"}, limited);
            EXPECT_EQ(run.status, 255);
            EXPECT_TRUE(testing::isLogLine(run.output, "Error writing result file!")) << run.output;
            EXPECT_EQ(testing::readFile(dir.file("net_MAT.txt")), earlier);
            std::set<std::string> files = {"net.txt", "net_MAT.txt"};
            if (logBefore) files.insert("error.log");
            EXPECT_EQ(testing::listing(dir.path()), files);
            EXPECT_EQ(testing::readFile(dir.file("error.log")), logBefore ? earlierLog : "");
        }
    }
}

}  // namespace
}  // namespace velquor
