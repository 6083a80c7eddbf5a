// The link-list reader's in-place parsing against the plainest reading of the same bytes:
// std::getline lines (a CR before the LF dropped), splitFields, and atoi of the first two
// fields. Random files from a small alphabet reach every branch of the fast path (digits
// TAB digits) and of its fallback, including lines split across read blocks; and the
// parse on several threads against the parse on one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "input/fields.h"
#include "input/readers.h"
#include "test_networks.h"

namespace velquor {
namespace {

// The reading that the fast reader must equal, for files without 32-bit overflow.
std::vector<int32_t> plainPairs(const std::string& path, bool& enoughLines) {
    const std::string bytes = testing::readFile(path);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    enoughLines = lines.size() >= 3;
    std::vector<int32_t> pairs;
    for (std::string& l : lines) {
        // A CR belongs to the line end only when an LF follows it, which every line but an
        // unterminated last one has.
        const bool terminated = &l != &lines.back() || (!bytes.empty() && bytes.back() == '\n');
        if (terminated && !l.empty() && l.back() == '\r') l.pop_back();
        const std::vector<std::string> fields = splitFields(l, '\t');
        if (fields.size() < 2) continue;
        const int s = std::atoi(fields[0].c_str()), t = std::atoi(fields[1].c_str());
        if (s < 0 || t < 0) continue;
        pairs.push_back(s);
        pairs.push_back(t);
    }
    return pairs;
}

TEST(ReaderDifferential, RandomBytesReadAsThePlainReading) {
    std::mt19937_64 rng(42);
    const char alphabet[] = "0123456789\t\t\t\n\n\n\r -+a.";
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t length = round % 100 == 0 ? 1 << 16 : rng() % 200;
        for (size_t x = 0; x < length; ++x) {
            // Mostly well-formed lines with a sprinkling of noise.
            if (rng() % 4 == 0) {
                text += std::to_string(rng() % 1000) + "\t" + std::to_string(rng() % 1000);
                text += rng() % 5 == 0 ? "\r\n" : "\n";
            } else {
                text += alphabet[pick(rng)];
            }
        }
        // Keep every number within 32 bits: the plain reading's atoi is undefined beyond.
        std::string clean;
        int digits = 0;
        for (char c : text) {
            digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
            if (digits <= 9) clean += c;
        }
        testing::writeFile(path, clean);
        bool enoughLines = false;
        const std::vector<int32_t> expected = plainPairs(path, enoughLines);
        std::vector<int32_t> pairs;
        int32_t n = 0;
        const ReadOutcome read = readLinkPairs(path, pairs, n);
        if (!enoughLines) {
            EXPECT_EQ(read, ReadOutcome::TooFewLinks) << "round " << round;
            continue;
        }
        if (read == ReadOutcome::TooFewNodes) continue;  // the pairs are not handed out then
        ASSERT_EQ(read, ReadOutcome::Filled) << "round " << round;
        ASSERT_EQ(pairs, expected) << "round " << round;
    }
}

// The parse cut into blocks of any size and parts on several threads gives the pairs, N
// and outcome of the plain one-thread read of the same bytes, node numbers beyond 32 bits
// included (the outcome then is the same refusal).
TEST(ReaderDifferential, ParallelParseEqualsSequential) {
    std::mt19937_64 rng(7);
    const char alphabet[] = "0123456789\t\t\n\n\r -+x";
    testing::TempDir dir;
    const std::string path = dir.file("net.txt");
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const size_t length = round % 50 == 0 ? size_t{1} << 18 : rng() % 3000;
        while (text.size() < length) {
            if (rng() % 3 != 0) {
                text += std::to_string(rng() % (round % 7 == 0 ? 100000000000ULL : 100000)) + "\t" +
                        std::to_string(rng() % 100000) + (rng() % 6 == 0 ? "\r\n" : "\n");
            } else {
                text += alphabet[rng() % (sizeof alphabet - 1)];
            }
        }
        testing::writeFile(path, text);
        std::vector<int32_t> expected;
        int32_t expectedN = -1;
        ReadOptions sequential;
        const ReadOutcome expectedRead = readLinkPairs(path, expected, expectedN, sequential);
        for (int threads : {2, 3, 5}) {
            ReadOptions options;
            options.threads = threads;
            options.blockBytes = 1 + rng() % 700;
            options.partBytes = 1 + rng() % 64;
            std::vector<int32_t> pairs;
            int32_t n = -1;
            const ReadOutcome read = readLinkPairs(path, pairs, n, options);
            ASSERT_EQ(read, expectedRead) << "round " << round << ", threads " << threads;
            if (read != ReadOutcome::Filled) continue;
            ASSERT_EQ(n, expectedN) << "round " << round;
            ASSERT_EQ(pairs, expected) << "round " << round << ", threads " << threads;
        }
    }
}

}  // namespace
}  // namespace velquor
