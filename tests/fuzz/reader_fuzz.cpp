// Fuzz target for both readers and the census behind them (libFuzzer).
//
// Input layout: the first byte picks the reader and how it reads, the rest is the file.
//     bit 0  matrix reader (else link list)     bit 1  dense limit 8 (else the default)
//     bit 2  the next byte sets the block size (1 .. 256 bytes) and the parse runs on
//            two threads with parts of any size
//     bit 3  a line limit of 64 bytes
// Whatever the bytes, reading must not crash or touch memory outside its arrays; the
// link-list parse must give the same pairs and outcome in small blocks on several threads
// as in one block on one; a network read without a matrix must count as the same network
// read with one; and a filled network small enough to walk must give the walk's 512 code
// counts. Any difference aborts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/census_readers.h"
#include "app/velquor3.h"

namespace {

const std::string& scratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/velquor-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

velquor::ReadOutcome readAs(bool matrix, velquor::Velquor3& counter, const velquor::ReadOptions& options) {
    return matrix ? velquor::readMatrix(counter, scratchPath(), options)
                  : velquor::readLinkList(counter, scratchPath(), options);
}

void requireSameCodes(const velquor::Velquor3& a, const velquor::Velquor3& b) {
    for (int c = 0; c < 512; ++c)
        if (a.codeCounts[c] != b.codeCounts[c]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    size_t skip = 1;
    velquor::ReadOptions options;
    options.denseLimit = (mode & 2) ? 8 : velquor::kDenseLimit;
    if (mode & 4) {
        if (size < 2) return 0;
        options.blockBytes = size_t{1} + data[1];
        options.threads = 2;
        options.partBytes = 1;
        skip = 2;
    }
    if (mode & 8) options.maxLineBytes = 64;
    const bool matrix = (mode & 1) != 0;
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data + skip, 1, size - skip, file);
    std::fclose(file);

    if (!matrix && (mode & 4)) {
        velquor::ReadOptions whole;
        whole.maxLineBytes = options.maxLineBytes;
        std::vector<int32_t> expected, pairs;
        int32_t expectedN = -1, n = -1;
        const velquor::ReadOutcome sequential = velquor::readLinkPairs(scratchPath(), expected, expectedN, whole);
        const velquor::ReadOutcome parallel = velquor::readLinkPairs(scratchPath(), pairs, n, options);
        if (sequential != parallel) std::abort();
        if (sequential == velquor::ReadOutcome::Filled && (pairs != expected || n != expectedN)) std::abort();
    }

    velquor::Velquor3 counter;
    const velquor::ReadOutcome read = readAs(matrix, counter, options);
    if (read != velquor::ReadOutcome::Filled) return 0;
    if (counter.matrix && counter.nodeCount > 200) return 0;  // the walk would be slow
    counter.countAll();

    // As the velquor command reads: no matrix, the link table alone.
    velquor::ReadOptions streamed = options;
    streamed.denseLimit = 0;
    velquor::Velquor3 links;
    if (readAs(matrix, links, streamed) != velquor::ReadOutcome::Filled || links.matrix) std::abort();
    links.countAll();
    requireSameCodes(links, counter);

    if (!counter.matrix) return 0;
    counter.walkAll();
    requireSameCodes(links, counter);
    return 0;
}
