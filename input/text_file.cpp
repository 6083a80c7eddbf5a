// Block reading of input files (see text_file.h).
#include "input/text_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace velquor {

namespace {
constexpr size_t kBlock = size_t{4} << 20;
}

bool TextFile::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    struct stat info;
    if (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);  // our blocks are the buffer
    // A small file needs no 4 MiB block: one a little larger than the file reads it whole.
    const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : kBlock;
    buffer_.resize(static_cast<size_t>(std::min<uint64_t>(kBlock, std::max<uint64_t>(size + 64, 4096))));
    return true;
}

TextFile::~TextFile() {
    if (file_) std::fclose(file_);
}

namespace {

// The number of line feeds in p .. p+n-1, eight bytes at a time.
uint64_t countLineFeeds(const char* p, size_t n) {
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL, kFeeds = 0x0a0a0a0a0a0a0a0aULL;
    uint64_t total = 0;
    size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        uint64_t word;
        std::memcpy(&word, p + x, 8);
        const uint64_t diff = word ^ kFeeds;  // zero bytes where the line feeds are
        // High bit of each byte set exactly where that byte of diff is zero.
        const uint64_t zero = ~(((diff & kLow7) + kLow7) | diff | kLow7);
        total += ((zero >> 7) * 0x0101010101010101ULL) >> 56;
    }
    for (; x < n; ++x) total += p[x] == '\n';
    return total;
}

}  // namespace

size_t TextFile::refill(size_t kept) {
    const size_t got = std::fread(buffer_.data() + kept, 1, buffer_.size() - kept, file_);
    if (got == 0 && std::ferror(file_)) failed_ = true;
    return got;
}

bool TextFile::countLines(uint64_t& lines) {
    lines = 0;
    char last = '\n';
    for (;;) {
        const size_t got = refill(0);
        if (failed_) return false;
        if (got == 0) break;
        lines += countLineFeeds(buffer_.data(), got);
        last = buffer_[got - 1];
    }
    if (last != '\n') ++lines;
    return true;
}

}  // namespace velquor
