// The command-line table, the result file's name and the result file's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/diagnostics.h"
#include "app/velquor3.h"
#include "test_networks.h"

namespace velquor {
namespace {

struct ArgumentCase {
    std::vector<const char*> args;  // after the program name
    bool missing, info;
    const char* path;
    bool matrix, parallel;
};

// Each row is one argument list with the fields parseArguments is expected to set; the rows show
// "-info" counting only as the first argument and the flags matching only exactly (no case
// folding, no trailing space). "-am" and "-par" count in either order, repeated or after one stray
// argument, but with four or more arguments neither is set. The first argument is always the path,
// even when it is a flag or empty.
TEST(Arguments, Table) {
    const ArgumentCase cases[] = {
        {{}, true, false, "", false, false},
        {{"-info"}, false, true, "", false, false},
        {{"-info", "net.txt", "-am"}, false, true, "", false, false},
        {{"-info", "a", "b", "c", "d"}, false, true, "", false, false},
        {{"-INFO"}, false, false, "-INFO", false, false},
        {{"-info "}, false, false, "-info ", false, false},
        {{"net.txt"}, false, false, "net.txt", false, false},
        {{""}, false, false, "", false, false},
        {{"net.txt", "-am"}, false, false, "net.txt", true, false},
        {{"net.txt", "-par"}, false, false, "net.txt", false, true},
        {{"net.txt", "-am", "-par"}, false, false, "net.txt", true, true},
        {{"net.txt", "-par", "-am"}, false, false, "net.txt", true, true},
        {{"net.txt", "x", "-am"}, false, false, "net.txt", true, false},
        {{"net.txt", "-par", "x"}, false, false, "net.txt", false, true},
        {{"net.txt", "-am", "-am"}, false, false, "net.txt", true, false},
        {{"net.txt", "-par", "-par"}, false, false, "net.txt", false, true},
        {{"net.txt", "-AM", "-Par"}, false, false, "net.txt", false, false},
        {{"net.txt", "-am ", "--par"}, false, false, "net.txt", false, false},
        {{"net.txt", "-info"}, false, false, "net.txt", false, false},
        {{"-am"}, false, false, "-am", false, false},
        {{"-am", "-par"}, false, false, "-am", false, true},
        {{"-par", "-am"}, false, false, "-par", true, false},
        {{"net.txt", "-am", "-par", "x"}, false, false, "net.txt", false, false},
        {{"net.txt", "x", "-am", "-par"}, false, false, "net.txt", false, false},
        {{"net.txt", "-am", "-par", "-am", "-par"}, false, false, "net.txt", false, false},
    };
    for (const ArgumentCase& c : cases) {
        // parseArguments reads argc and argv with the program name in slot 0, so each case's
        // arguments follow a fixed name.
        std::vector<const char*> argv = {"velquor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string label;
        // Bracketing each argument keeps empty and space-ended arguments visible in a failure
        // message; the case {""} labels as " []".
        for (const char* a : c.args) label += std::string(" [") + a + "]";
        const Arguments parsed = parseArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.missing, c.missing) << label;
        EXPECT_EQ(parsed.info, c.info) << label;
        EXPECT_EQ(parsed.path, c.path) << label;
        EXPECT_EQ(parsed.matrixMode, c.matrix) << label;
        EXPECT_EQ(parsed.parallelMode, c.parallel) << label;
    }
}

// The table expects the last four characters of the input replaced by "_MAT.txt", with any
// directory kept: "network.data" loses "data" and keeps the dot, "graph" becomes "g", and inputs
// of four or fewer characters give just "_MAT.txt".
TEST(Diagnostics, ResultPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"net.txt", "net_MAT.txt"},
        {"data/web.csv", "data/web_MAT.txt"},
        {"network.data", "network._MAT.txt"},
        {"graph", "g_MAT.txt"},
        {"abcd", "_MAT.txt"},
        {"abc", "_MAT.txt"},
        {"a", "_MAT.txt"},
        {"", "_MAT.txt"},
        {"/tmp/x/net_MAT.txt", "/tmp/x/net_MAT_MAT.txt"},
    };
    for (auto [input, result] : cases) EXPECT_EQ(resultPath(input), result) << input;
}

TEST(Diagnostics, ResultFileText) {
    testing::TempDir dir;
    const std::string input = dir.file("net.txt");
    Velquor3 counter;
    // Odd classes get counts past 32 bits, 5000000000 times the index (index 3 gives 15000000000),
    // and even classes their small index, so a narrowing or a swapped line shows in the text.
    for (int c = 0; c < 13; ++c) counter.motifCounts[c] = c % 2 ? int64_t{5000000000} * c : c;
    // Class 13 holds the largest int64_t, so the text must print all 19 digits.
    counter.motifCounts[12] = INT64_MAX;
    // A longer file already at the result name checks that writing truncates: any leftover 'z'
    // would fail the comparison.
    testing::writeFile(dir.file("net_MAT.txt"), std::string(1000, 'z'));  // rewritten, not appended to
    ASSERT_TRUE(writeMotifFile(counter, input));
    EXPECT_EQ(testing::readFile(dir.file("net_MAT.txt")),
              "1\t0\n2\t5000000000\n3\t2\n4\t15000000000\n5\t4\n6\t25000000000\n7\t6\n8\t35000000000\n"
              "9\t8\n10\t45000000000\n11\t10\n12\t55000000000\n13\t9223372036854775807\n");
    // No file can be created where a directory stands or below a missing directory.
    EXPECT_FALSE(writeMotifFile(counter, dir.file("nodir/net.txt")));
    // A directory under the result name makes that name impossible to open for writing, so the
    // write must report failure.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("busy_MAT.txt")));
    EXPECT_FALSE(writeMotifFile(counter, dir.file("busy.txt")));
}

}  // namespace
}  // namespace velquor
