// Fuzz target for both readers and the census behind them (libFuzzer).
//
// The first byte picks the reader and the dense limit; the rest is the file. Whatever the
// bytes, reading must not crash or touch memory outside its arrays, and a filled network
// small enough to walk must give the walk's 512 code counts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "census/velquor3.h"
#include "input/readers.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    velquor::Velquor3 counter;
    const int32_t denseLimit = (mode & 2) ? 8 : velquor::kDenseLimit;
    const velquor::ReadOutcome read = (mode & 1) ? velquor::readMatrix(counter, scratchPath(), denseLimit)
                                                 : velquor::readLinkList(counter, scratchPath(), denseLimit);
    if (read != velquor::ReadOutcome::Filled) return 0;
    if (counter.matrix && counter.nodeCount > 200) return 0;  // the walk would be slow
    counter.countAll();
    if (!counter.matrix) return 0;
    uint64_t fast[512];
    for (int c = 0; c < 512; ++c) fast[c] = counter.codeCounts[c];
    counter.walkAll();
    for (int c = 0; c < 512; ++c)
        if (fast[c] != counter.codeCounts[c]) std::abort();
    return 0;
}
