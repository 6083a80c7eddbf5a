// The link-list and matrix readers: what network a file holds, and why a file is refused.
//
// A filled counter is checked three ways: its matrix bytes against the network the test
// meant to write, its fast count against the literal walk of that network (all 512 code
// counts, so the active nodes count too), and a second read held by links alone (dense
// limit just below N) against the same codes. The block source under both readers (and
// the flexible edge list) is checked on its own: its lines, gzip only when asked for, and
// the lines it hands out before a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "app/census_readers.h"
#include "app/velquor3.h"
#include "input/block_source.h"
#include "test_networks.h"

namespace velquor {
namespace {

using testing::Net;
using Links = std::vector<std::pair<int, int>>;
using Codes = std::array<uint64_t, 512>;

enum class Format { List, Matrix };

ReadOutcome readAs(Velquor3& counter, Format format, const std::string& path, int32_t denseLimit = kDenseLimit) {
    return format == Format::List ? readLinkList(counter, path, denseLimit) : readMatrix(counter, path, denseLimit);
}

ReadOutcome readAs(Velquor3& counter, Format format, const std::string& path, const ReadOptions& options) {
    return format == Format::List ? readLinkList(counter, path, options) : readMatrix(counter, path, options);
}

ReadOptions streamingRead(size_t blockBytes, int threads) {
    ReadOptions options;
    options.denseLimit = 0;
    options.blockBytes = blockBytes;
    options.threads = threads;
    options.partBytes = 1;
    return options;
}

const ReadOptions kStreamingReads[] = {streamingRead(1, 1), streamingRead(3, 1), streamingRead(7, 3),
                                       streamingRead(64, 2), streamingRead(kReadBlockBytes, 2)};

Codes codesOf(const Velquor3& counter) {
    Codes codes{};
    std::copy(counter.codeCounts, counter.codeCounts + 512, codes.begin());
    return codes;
}

Codes walkedCodes(const Net& net) {
    Velquor3 reference;
    testing::fillCounter(reference, net);
    reference.walkAll();
    return codesOf(reference);
}

// Reads `path` as `format` and checks that it holds exactly `net`.
void expectNetwork(Format format, const std::string& path, const Net& net, const std::string& label) {
    SCOPED_TRACE(label);
    const Codes expected = walkedCodes(net);
    {
        auto counter = std::make_unique<Velquor3>();
        ASSERT_EQ(readAs(*counter, format, path), ReadOutcome::Filled);
        ASSERT_EQ(counter->nodeCount, net.n);
        ASSERT_NE(counter->matrix, nullptr);
        std::vector<uint8_t> bytes(counter->matrix, counter->matrix + net.bytes.size());
        EXPECT_EQ(bytes, net.bytes);
        EXPECT_EQ(format == Format::List, counter->links != nullptr);  // the list reader attaches its table
        counter->countAll();
        EXPECT_EQ(codesOf(*counter), expected);
    }
    {
        // One node too many for a dense matrix: the links alone hold the network.
        auto counter = std::make_unique<Velquor3>();
        ASSERT_EQ(readAs(*counter, format, path, net.n - 1), ReadOutcome::Filled);
        EXPECT_EQ(counter->nodeCount, net.n);
        EXPECT_EQ(counter->matrix, nullptr);
        ASSERT_NE(counter->links, nullptr);
        counter->countAll();
        EXPECT_EQ(codesOf(*counter), expected) << "without a dense matrix";
    }
    // As the velquor command reads (no matrix), in tiny blocks that cut lines anywhere,
    // and parsed by several threads.
    for (const ReadOptions& options : kStreamingReads) {
        auto counter = std::make_unique<Velquor3>();
        ASSERT_EQ(readAs(*counter, format, path, options), ReadOutcome::Filled) << options.blockBytes;
        EXPECT_EQ(counter->matrix, nullptr);
        ASSERT_NE(counter->links, nullptr);
        counter->countAll();
        EXPECT_EQ(codesOf(*counter), expected) << "blocks of " << options.blockBytes << ", threads " << options.threads;
    }
}

struct NetCase {
    const char* name;
    std::string text;
    int n;
    Links links;
};

TEST(LinkListReader, NetworksItReads) {
    const Links worked = {{1, 2}, {2, 3}, {3, 1}, {3, 4}};
    const NetCase cases[] = {
        {"LF", "1\t2\n2\t3\n3\t1\n3\t4\n", 5, worked},
        {"CR LF", "1\t2\r\n2\t3\r\n3\t1\r\n3\t4\r\n", 5, worked},
        {"no final LF", "1\t2\n2\t3\n3\t1\n3\t4", 5, worked},
        {"blank and one-field lines", "\n1\t2\n7\n\n2\t3\n9\t\n3\t1\n3\t4\n", 5, worked},
        {"CR before LF is no empty field", "1\t2\r\n9\t\r\n2\t3\r\n3\t1\r\n3\t4\r\n", 5, worked},
        {"a space separates nothing", "1 2\n1\t2\n2 9\n2\t3\n3\t1\n3\t4\n", 5, worked},
        {"extra fields ignored", "1\t2\t8\n2\t3\t9\t9\n3\t1\t\t\n3\t4\tx\n", 5, worked},
        {"numbers read as atoi reads them", "+1\t2.9\n  2\t3abc\n3\t1e9\n3\t4\n", 5, worked},
        {"header is a self-link of node 0", "source\ttarget\n1\t2\n2\t3\n3\t4\n", 5, {{0, 0}, {1, 2}, {2, 3}, {3, 4}}},
        {"empty first field is node 0", "\t5\n1\t2\n2\t3\n", 6, {{0, 5}, {1, 2}, {2, 3}}},
        {"empty second field is node 0", "4\t\t9\n1\t2\n2\t3\n", 5, {{4, 0}, {1, 2}, {2, 3}}},
        {"repeated and reverse links", "1\t2\n1\t2\n2\t1\n2\t3\n", 4, {{1, 2}, {2, 1}, {2, 3}}},
        {"self-links only make nodes active", "4\t4\n6\t6\n1\t2\n2\t3\n", 7, {{4, 4}, {6, 6}, {1, 2}, {2, 3}}},
        {"negative link left out, its other end sets N", "-1\t6\n1\t2\n2\t3\n3\t-2\n", 7, {{1, 2}, {2, 3}}},
        {"hugely negative link left out", "-99999999999\t4\n1\t2\n2\t3\n", 5, {{1, 2}, {2, 3}}},
        {"a blank third line counts as a line", "1\t2\n2\t3\n\n", 4, {{1, 2}, {2, 3}}},
        {"three links and one to a fourth node", "0\t1\n1\t2\n2\t0\n2\t3\n", 4, {{0, 1}, {1, 2}, {2, 0}, {2, 3}}},
    };
    testing::TempDir dir;
    for (const NetCase& c : cases) {
        const std::string path = dir.file("net.txt");
        testing::writeFile(path, c.text);
        expectNetwork(Format::List, path, testing::netFromLinks(c.n, c.links), c.name);
    }
}

struct OutcomeCase {
    const char* name;
    std::string text;
    ReadOutcome outcome;
};

void expectOutcomes(Format format, const std::vector<OutcomeCase>& cases) {
    testing::TempDir dir;
    for (const OutcomeCase& c : cases) {
        const std::string path = dir.file("net.txt");
        testing::writeFile(path, c.text);
        auto counter = std::make_unique<Velquor3>();
        EXPECT_EQ(readAs(*counter, format, path), c.outcome) << c.name;
        // A refused file leaves the counter as it was.
        EXPECT_EQ(counter->nodeCount, 0) << c.name;
        EXPECT_EQ(counter->matrix, nullptr) << c.name;
        EXPECT_EQ(counter->links, nullptr) << c.name;
    }
}

TEST(LinkListReader, FilesItRefuses) {
    expectOutcomes(Format::List, {
        {"empty file", "", ReadOutcome::TooFewLinks},
        {"two lines", "1\t2\n2\t3\n", ReadOutcome::TooFewLinks},
        {"two lines, CR LF", "1\t2\r\n2\t3\r\n", ReadOutcome::TooFewLinks},
        {"two lines, no final LF", "1\t2\n2\t3", ReadOutcome::TooFewLinks},
        {"three blank lines", "\n\n\n", ReadOutcome::TooFewNodes},
        {"three links among 0, 1, 2", "0\t1\n1\t2\n2\t0\n", ReadOutcome::TooFewNodes},
        {"node 3 only behind spaces", "0\t1\n1\t2\n2 3\n", ReadOutcome::TooFewNodes},
        {"header and two links", "source\ttarget\n0\t1\n1\t2\n", ReadOutcome::TooFewNodes},
        {"largest 32-bit number", "0\t1\n1\t2\n2\t2147483647\n", ReadOutcome::NodeNumberTooLarge},
        {"beyond 32 bits", "99999999999\t1\n1\t2\n2\t3\n", ReadOutcome::NodeNumberTooLarge},
        {"beyond 32 bits on a link left out", "-1\t99999999999\n1\t2\n2\t3\n", ReadOutcome::NodeNumberTooLarge},
        {"beyond 64 bits", "1\t2\n2\t3\n3\t123456789012345678901234567890\n", ReadOutcome::NodeNumberTooLarge},
    });
    testing::TempDir dir;
    Velquor3 counter;
    EXPECT_EQ(readLinkList(counter, dir.file("missing.txt")), ReadOutcome::TooFewLinks);
    EXPECT_EQ(readLinkList(counter, dir.path()), ReadOutcome::TooFewLinks);
}

// The largest node number that is allowed: N = 2^31 - 1, held by links, counted by them.
TEST(LinkListReader, LargestAllowedNodeNumber) {
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    testing::writeFile(path, "1\t2\n2\t3\n3\t1\n3\t2147483646\n");
    auto counter = std::make_unique<Velquor3>();
    ASSERT_EQ(readLinkList(*counter, path), ReadOutcome::Filled);
    EXPECT_EQ(counter->nodeCount, 2147483647);
    EXPECT_EQ(counter->matrix, nullptr);
    counter->countAll();
    // Renumbering in order keeps every code: node 2147483646 plays node 4.
    EXPECT_EQ(codesOf(*counter), walkedCodes(testing::netFromLinks(5, {{1, 2}, {2, 3}, {3, 1}, {3, 4}})));
}

TEST(MatrixReader, NetworksItReads) {
    const Links cycle = {{0, 1}, {1, 2}, {2, 0}};
    const NetCase cases[] = {
        {"3 x 3", "0\t1\t0\n0\t0\t1\n1\t0\t0\n", 3, cycle},
        {"CR LF", "0\t1\t0\r\n0\t0\t1\r\n1\t0\t0\r\n", 3, cycle},
        {"no final LF", "0\t1\t0\n0\t0\t1\n1\t0\t0", 3, cycle},
        {"trailing tabs add no column", "0\t1\t0\t\n0\t0\t1\t\n1\t0\t0\t\n", 3, cycle},
        {"trailing tab before CR LF", "0\t1\t0\t\r\n0\t0\t1\t\r\n1\t0\t0\t\r\n", 3, cycle},
        {"fields and lines beyond N ignored", "0\t1\t0\n0\t0\t1\t1\t1\n1\t0\t0\n1\t1\t1\n1\t1\t1\n", 3, cycle},
        {"leading tab is an empty first column", "\t1\t1\n1\t\t1\n1\t1\n", 3,
         {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}},
        {"short and blank rows", "0\t1\t0\t0\n1\n\n0\t0\t1\n", 4, {{0, 1}, {1, 0}, {3, 2}}},
        {"missing rows", "0\t1\t0\t0\t0\n0\t0\t1\n", 5, {{0, 1}, {1, 2}}},
        {"diagonal entries are self-links", "1\t1\t0\t0\n0\t0\t0\t0\n0\t0\t0\t1\n0\t0\t0\t0\n", 4,
         {{0, 0}, {0, 1}, {2, 3}}},
        // Entries whose atoi is 1 or more are links; all others are not.
        {"entry values", "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n1\t2\t1.5\t1e5\t0\t0.9\t-1\t\tx\t 3\n", 10,
         {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 9}}},
        {"more entry values", "0\t+1\t00\t10\n-5\t0.0\t7\t \n0\t0\t0\t0\n1x\t.5\t0\t0\n", 4,
         {{0, 1}, {0, 3}, {1, 2}, {3, 0}}},
    };
    testing::TempDir dir;
    for (const NetCase& c : cases) {
        const std::string path = dir.file("net.txt");
        testing::writeFile(path, c.text);
        expectNetwork(Format::Matrix, path, testing::netFromLinks(c.n, c.links), c.name);
    }
}

TEST(MatrixReader, FilesItRefuses) {
    expectOutcomes(Format::Matrix, {
        {"empty file", "", ReadOutcome::TooFewColumns},
        {"two columns", "0\t1\n1\t0\n0\t0\n", ReadOutcome::TooFewColumns},
        {"two columns and a trailing tab", "0\t1\t\n1\t0\t1\n1\t1\t1\n", ReadOutcome::TooFewColumns},
        {"trailing tab before CR LF", "0\t1\t\r\n1\t0\t1\r\n1\t1\t1\r\n", ReadOutcome::TooFewColumns},
        {"blank first line", "\n0\t1\t1\n1\t0\t1\n", ReadOutcome::TooFewColumns},
        {"spaces do not separate", "0 1 1\n1 0 1\n1 1 0\n", ReadOutcome::TooFewColumns},
    });
    testing::TempDir dir;
    Velquor3 counter;
    EXPECT_EQ(readMatrix(counter, dir.file("missing.txt")), ReadOutcome::CannotOpen);
    EXPECT_EQ(readMatrix(counter, dir.path()), ReadOutcome::CannotOpen);
    EXPECT_EQ(counter.nodeCount, 0);
}

// A random network written as a link list and as a matrix reads back as itself both ways.
TEST(Readers, RandomNetworksBothFormats) {
    std::mt19937_64 rng(4242);
    testing::TempDir dir;
    for (int round = 0; round < 40; ++round) {
        Net net = testing::randomNet(rng, 4 + round % 37, 0.05 + (round % 5) * 0.15, 0.1);
        // At least three lines, and a link on the last node (the list's N is its largest
        // node number + 1).
        net.at(0, 1) = net.at(1, 2) = net.at(net.n - 1, net.n - 1) = 1;
        const std::string list = dir.file("list.txt"), matrix = dir.file("matrix.txt");
        testing::writeFile(list, testing::linkListText(net));
        testing::writeFile(matrix, testing::matrixText(net));
        expectNetwork(Format::List, list, net, "list, round " + std::to_string(round));
        expectNetwork(Format::Matrix, matrix, net, "matrix, round " + std::to_string(round));
    }
}

// The matrix parse alone: each row's links in row order and, within a row, in column
// order, and N, the same for every block size and thread count.
TEST(Readers, MatrixPairsInRowOrder) {
    std::mt19937_64 rng(977);
    testing::TempDir dir;
    for (int round = 0; round < 12; ++round) {
        const Net net = testing::randomNet(rng, 3 + round * 3, 0.1 + (round % 4) * 0.2, 0.1);
        std::vector<int32_t> expected;
        for (int r = 0; r < net.n; ++r)
            for (int c = 0; c < net.n; ++c)
                if (net.at(r, c)) expected.insert(expected.end(), {r, c});
        const std::string matrix = dir.file("matrix.txt");
        testing::writeFile(matrix, testing::matrixText(net));
        for (const ReadOptions& options : kStreamingReads) {
            std::vector<int32_t> pairs = {7, 7};  // replaced, not appended to
            int32_t n = 0;
            ASSERT_EQ(readMatrixPairs(matrix, pairs, n, options), ReadOutcome::Filled);
            EXPECT_EQ(n, net.n) << "round " << round;
            EXPECT_EQ(pairs, expected) << "round " << round << ", blocks of " << options.blockBytes;
        }
    }
}

// Lines longer than one read block, and a CR LF split across two blocks.
TEST(Readers, LinesBeyondTheReadBlock) {
    constexpr size_t kBlock = kReadBlockBytes;
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    const Links worked = {{1, 2}, {2, 3}, {3, 1}, {3, 4}};

    // The first line holds its target behind 5 MiB of spaces; the last line, with no LF,
    // has 5 MiB of trailing junk.
    testing::writeFile(path, "1\t" + std::string(5 << 20, ' ') + "2\n2\t3\n3\t1\n3\t4\t" + std::string(5 << 20, 'x'));
    expectNetwork(Format::List, path, testing::netFromLinks(5, worked), "long lines");

    // "9\t" CR LF with the CR as the block's last byte: still one field, so no link to 0
    // and no node 9.
    std::string text(kBlock - 4, '#');
    text += "\n9\t\r\n1\t2\n2\t3\n3\t1\n3\t4\n";
    ASSERT_EQ(text[kBlock - 1], '\r');
    testing::writeFile(path, text);
    expectNetwork(Format::List, path, testing::netFromLinks(5, worked), "CR LF across blocks");

    // A matrix whose first line outgrows the block: its fourth field is 5 MiB of zeros.
    testing::writeFile(path, "0\t1\t0\t" + std::string(5 << 20, '0') + "\n0\t0\t1\t1\n1\t0\t0\t0\n");
    expectNetwork(Format::Matrix, path, testing::netFromLinks(4, {{0, 1}, {1, 2}, {1, 3}, {2, 0}}), "long matrix row");
}

// The test's own reading of the clean data files (whole numbers, tabs, LF).
Net parseLinkFile(const std::string& path) {
    std::ifstream in(path);
    Links links;
    int s, t, largest = 0;
    while (in >> s >> t) {
        links.emplace_back(s, t);
        largest = std::max({largest, s, t});
    }
    return testing::netFromLinks(largest + 1, links);
}

Net parseMatrixFile(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<int>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        rows.emplace_back();
        for (int value; fields >> value;) rows.back().push_back(value);
    }
    Net net = testing::netFromLinks(static_cast<int>(rows.size()), {});
    for (int r = 0; r < net.n; ++r)
        for (int c = 0; c < net.n; ++c) net.at(r, c) = rows[r].at(c) != 0;
    return net;
}

TEST(Readers, RealNetworks) {
    const std::pair<const char*, Format> files[] = {
        {"ecoli-transcription.txt", Format::List},
        {"florida-bay-wet.txt", Format::List},
        {"florida-bay-wet.matrix.txt", Format::Matrix},
        {"celegans-neural.txt", Format::List},
    };
    for (auto [name, format] : files) {
        const std::string path = testing::testData(name);
        const Net net = format == Format::List ? parseLinkFile(path) : parseMatrixFile(path);
        ASSERT_GT(net.n, 100) << name;
        expectNetwork(format, path, net, name);
        Velquor3 counter;
        ASSERT_EQ(readAs(counter, format, path), ReadOutcome::Filled);
        counter.countAll();
        EXPECT_EQ(testing::classesOf(counter), testing::oracleClasses(net)) << name;
    }
    EXPECT_EQ(parseLinkFile(testing::testData("florida-bay-wet.txt")).bytes,
              parseMatrixFile(testing::testData("florida-bay-wet.matrix.txt")).bytes);
}

// A read error anywhere before the end ends the read with ReadFailed, in every block
// size and thread count, and leaves the counter unsized: never a partial count.
TEST(Readers, ReadErrorsAnswerReadFailed) {
    const std::string list = "1\t2\n2\t3\n3\t1\n3\t4\n";       // 16 bytes
    const std::string matrix = "0\t1\t0\n0\t0\t1\n1\t0\t0\n";  // 18 bytes
    struct Case {
        Format format;
        const std::string* text;
        uint64_t failAt;
        ReadOutcome outcome;
    };
    const Case cases[] = {
        {Format::List, &list, 0, ReadOutcome::ReadFailed},
        {Format::List, &list, 5, ReadOutcome::ReadFailed},
        {Format::List, &list, 15, ReadOutcome::ReadFailed},
        {Format::List, &list, 16, ReadOutcome::ReadFailed},  // the end itself cannot be read
        {Format::List, &list, 17, ReadOutcome::Filled},
        {Format::Matrix, &matrix, 0, ReadOutcome::ReadFailed},
        {Format::Matrix, &matrix, 3, ReadOutcome::ReadFailed},  // within the first line
        {Format::Matrix, &matrix, 9, ReadOutcome::ReadFailed},  // after the matrix was sized
        {Format::Matrix, &matrix, 18, ReadOutcome::ReadFailed},
        {Format::Matrix, &matrix, 19, ReadOutcome::Filled},
    };
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    for (const Case& c : cases) {
        testing::writeFile(path, *c.text);
        for (size_t block : {size_t{1}, size_t{4}, kReadBlockBytes}) {
            for (int32_t denseLimit : {0, kDenseLimit}) {
                SCOPED_TRACE(std::to_string(c.failAt) + " blocks of " + std::to_string(block));
                ReadOptions options = streamingRead(block, c.format == Format::List ? 2 : 1);
                options.denseLimit = denseLimit;
                options.failAt = c.failAt;
                auto counter = std::make_unique<Velquor3>();
                EXPECT_EQ(readAs(*counter, c.format, path, options), c.outcome);
                if (c.outcome == ReadOutcome::Filled) continue;
                EXPECT_EQ(counter->nodeCount, 0);
                EXPECT_EQ(counter->matrix, nullptr);
                EXPECT_EQ(counter->links, nullptr);
            }
        }
    }
}

// A line beyond the line limit answers NoMemory; endless input without a line feed
// (/dev/zero) therefore ends, after at most the limit's bytes, in both formats.
TEST(Readers, LineLimitEndsEndlessInput) {
    const std::string pad(3000, ' ');
    const std::pair<Format, std::string> files[] = {
        {Format::List, "1\t2\n2\t3\n3\t1" + pad + "\n3\t4\n"},
        {Format::Matrix, "0\t1\t0\n0\t0\t1" + pad + "\n1\t0\t0\n"},
    };
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    for (const auto& [format, text] : files) {
        testing::writeFile(path, text);
        ReadOptions options = streamingRead(16, 1);
        options.maxLineBytes = 4096;
        Velquor3 counter;
        EXPECT_EQ(readAs(counter, format, path, options), ReadOutcome::Filled);
        options.maxLineBytes = 2048;
        Velquor3 limited;
        EXPECT_EQ(readAs(limited, format, path, options), ReadOutcome::NoMemory);
        EXPECT_EQ(limited.nodeCount, 0);
        options.maxLineBytes = size_t{1} << 20;
        Velquor3 zeros;
        EXPECT_EQ(readAs(zeros, format, "/dev/zero", options), ReadOutcome::NoMemory);
        EXPECT_EQ(zeros.nodeCount, 0);
    }
}

// Which result file, output and status a run of the binary gives, for a network that
// reaches it as a regular file, through a pipe (a link to /dev/stdin, so the result file
// lands in the scratch directory) and through a FIFO written by a child process.
struct RunOf {
    int status;
    std::string output;
    std::string result;
};

RunOf runOnPath(const testing::TempDir& dir, const std::string& name, const std::vector<std::string>& flags) {
    std::vector<std::string> args = {name};
    args.insert(args.end(), flags.begin(), flags.end());
    const testing::RunResult run = testing::runVelquor(dir.path(), args);
    const std::string result = dir.file(name.substr(0, name.size() - 4) + "_MAT.txt");
    RunOf of{run.status, run.output, testing::readFile(result)};
    std::remove(result.c_str());
    return of;
}

RunOf runOnPipe(const testing::TempDir& dir, const std::string& source, const std::vector<std::string>& flags) {
    const std::string link = dir.file("stdin.txt");
    std::remove(link.c_str());
    if (symlink("/dev/stdin", link.c_str()) != 0) return {-1, "no link to /dev/stdin", ""};
    std::string command = "cd '" + dir.path() + "' && cat '" + source + "' | '" + VELQUOR_BINARY + "' stdin.txt";
    for (const std::string& flag : flags) command += " " + flag;
    command += " > stdout.txt";
    const int status = std::system(command.c_str());
    RunOf of{WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::readFile(dir.file("stdout.txt")),
             testing::readFile(dir.file("stdin_MAT.txt"))};
    std::remove(dir.file("stdout.txt").c_str());
    std::remove(dir.file("stdin_MAT.txt").c_str());
    return of;
}

RunOf runOnFifo(const testing::TempDir& dir, const std::string& source, const std::vector<std::string>& flags) {
    const std::string fifo = dir.file("fifo.txt");
    std::remove(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0) return {-1, "no FIFO", ""};
    const std::string bytes = testing::readFile(source);
    const pid_t writer = fork();
    if (writer == 0) {
        // The writer: the whole file into the FIFO, then its end.
        const int fd = open(fifo.c_str(), O_WRONLY);
        size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(done == bytes.size() ? 0 : 1);
    }
    RunOf of = runOnPath(dir, "fifo.txt", flags);
    int status = 0;
    waitpid(writer, &status, 0);
    std::remove(fifo.c_str());
    return of;
}

TEST(Readers, PipesFifosAndStdinReadAsRegularFiles) {
    testing::TempDir dir;
    testing::writeFile(dir.file("worked.txt"), "1\t2\n2\t3\n3\t1\n3\t4\n");
    testing::writeFile(dir.file("two-lines.txt"), "1\t2\n2\t3\n");
    testing::writeFile(dir.file("small-nodes.txt"), "0\t1\n1\t2\n2\t0\n");
    const std::pair<std::string, std::vector<std::string>> inputs[] = {
        {dir.file("worked.txt"), {}},
        {dir.file("two-lines.txt"), {}},
        {dir.file("small-nodes.txt"), {}},
        {testing::testData("celegans-neural.txt"), {}},
        {testing::testData("celegans-neural.txt"), {"-par"}},
        {testing::testData("florida-bay-wet.matrix.txt"), {"-am"}},
    };
    for (const auto& [source, flags] : inputs) {
        SCOPED_TRACE(source + (flags.empty() ? "" : " " + flags[0]));
        testing::writeFile(dir.file("regular.txt"), testing::readFile(source));
        const RunOf regular = runOnPath(dir, "regular.txt", flags);
        ASSERT_EQ(regular.status, 0);
        ASSERT_FALSE(regular.result.empty());
        for (const RunOf& streamed : {runOnPipe(dir, source, flags), runOnFifo(dir, source, flags)}) {
            EXPECT_EQ(streamed.status, regular.status);
            EXPECT_EQ(streamed.result, regular.result);
            // The same log line, if any, after the time stamp.
            EXPECT_EQ(streamed.output.size(), regular.output.size());
            if (regular.output.size() > 24) {
                EXPECT_EQ(streamed.output.substr(24), regular.output.substr(24));
            }
        }
        std::remove(dir.file("error.log").c_str());
    }
}

// /dev/zero through the binary ends with the memory error, in both formats.
TEST(Readers, DevZeroEndsTheRun) {
    testing::TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/dev/zero"}, {"/dev/zero", "-am"}}) {
        const testing::RunResult run = testing::runVelquor(dir.path(), args);
        EXPECT_EQ(run.status, 255);
        ASSERT_GT(run.output.size(), 24u);
        EXPECT_EQ(run.output.substr(24), ": Error: not enough memory!\n");
    }
}

// What one walk over a file gave: the lines of the runs (cut by nextLine) and how it ended.
struct Walk {
    ReadStatus status = ReadStatus::Done;
    std::vector<std::string> lines;
    std::string failure;
};

Walk walkFile(const std::string& path, const BlockSourceOptions& options) {
    BlockSource source(options);
    Walk walk;
    EXPECT_EQ(source.open(path), OpenStatus::Opened);
    bool lastRun = false;
    walk.status = source.forEachChunk([&](const char* begin, const char* end) {
        EXPECT_FALSE(lastRun) << "a run after one without a final line feed";
        lastRun = end[-1] != '\n';
        for (const char* p = begin; p < end;) walk.lines.emplace_back(nextLine(p, end, p));
        return true;
    });
    walk.failure = source.failure();
    return walk;
}

// `text` as one gzip member.
std::string gzipMember(const std::string& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

BlockSourceOptions sourceOptions(size_t blockBytes, bool gzip = false, bool stopAtNul = false) {
    BlockSourceOptions options;
    options.blockBytes = blockBytes;
    options.gzip = gzip;
    options.stopAtNul = stopAtNul;
    return options;
}

// One line rule for every reader: LF or CR LF ends a line, the last line needs no line
// feed and keeps its bytes as they are; the same lines in every block size, and the same
// from gzip (two members) when gzip is asked for.
TEST(BlockSource, LinesInEveryBlockSize) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n\r\n", {"a\r", ""}},
        {"a\n\nb\r", {"a", "", "b\r"}},  // a CR without a line feed is no line end
        {"x\ry\n" + std::string(300, 'z'), {"x\ry", std::string(300, 'z')}},
    };
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    for (const Case& c : cases) {
        for (size_t block : {size_t{1}, size_t{2}, size_t{7}, kReadBlockBytes}) {
            SCOPED_TRACE(::testing::PrintToString(c.text) + " blocks of " + std::to_string(block));
            testing::writeFile(path, c.text);
            EXPECT_EQ(walkFile(path, sourceOptions(block)).lines, c.lines);
            EXPECT_EQ(walkFile(path, sourceOptions(block, true)).lines, c.lines) << "plain text, gzip allowed";
            const size_t half = c.text.size() / 2;
            testing::writeFile(path, gzipMember(c.text.substr(0, half)) + gzipMember(c.text.substr(half)));
            EXPECT_EQ(walkFile(path, sourceOptions(block, true)).lines, c.lines) << "gzip";
        }
    }
}

// gzip is inflated only when asked for: the velquor command reads a compressed file as
// the bytes it is. A damaged stream is a fault named by failure().
TEST(BlockSource, GzipOnlyWhenAsked) {
    testing::TempDir dir;
    const std::string path = dir.file("net.gz");
    const std::string packed = gzipMember("1\t2\n2\t3\n");
    testing::writeFile(path, packed);
    std::string bytes;
    {
        BlockSource source(sourceOptions(3));
        ASSERT_EQ(source.open(path), OpenStatus::Opened);
        EXPECT_EQ(source.forEachChunk([&](const char* begin, const char* end) {
            bytes.append(begin, end);
            return true;
        }),
                  ReadStatus::Done);
    }
    EXPECT_EQ(bytes, packed);

    const struct {
        std::string file;
        std::string failure;
    } faults[] = {
        {packed.substr(0, packed.size() - 5), "truncated gzip stream"},
        {packed + "junk", "data after the gzip stream at byte " + std::to_string(packed.size())},
        {packed.substr(0, 10) + std::string(20, 'x'), "corrupt gzip stream"},
    };
    for (const auto& f : faults) {
        testing::writeFile(path, f.file);
        const Walk walk = walkFile(path, sourceOptions(kReadBlockBytes, true));
        EXPECT_EQ(walk.status, ReadStatus::Failed) << f.failure;
        EXPECT_EQ(walk.failure.rfind(f.failure, 0), 0u) << walk.failure;
    }
}

// A fault (a read error at failAt, a NUL with stopAtNul) hands out the whole lines before
// it and then answers the fault, in every block size; without stopAtNul a NUL is a byte.
TEST(BlockSource, LinesBeforeAFault) {
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    testing::writeFile(path, std::string("aa\nbb\ncc\nd\0d\nee\n", 16));
    for (size_t block : {size_t{1}, size_t{4}, kReadBlockBytes}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        BlockSourceOptions failing = sourceOptions(block);
        failing.failAt = 8;  // within "cc"
        const Walk failed = walkFile(path, failing);
        EXPECT_EQ(failed.status, ReadStatus::Failed);
        EXPECT_EQ(failed.lines, (std::vector<std::string>{"aa", "bb"}));
        for (bool gzip : {false, true}) {
            const Walk nul = walkFile(path, sourceOptions(block, gzip, true));
            EXPECT_EQ(nul.status, ReadStatus::NulByte);
            EXPECT_EQ(nul.lines, (std::vector<std::string>{"aa", "bb", "cc"}));
        }
        EXPECT_EQ(walkFile(path, sourceOptions(block)).lines.size(), 5u);
    }
}

}  // namespace
}  // namespace velquor
