// Block reading of input files (see text_file.h), on the system's file descriptors: one
// open, reads until the buffer is full or the input ends, and nothing read twice.
#include "input/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace velquor {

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

uint64_t linesIn(const char* begin, const char* end) {
    if (begin >= end) return 0;
    return countLineFeeds(begin, static_cast<size_t>(end - begin)) + (end[-1] != '\n' ? 1 : 0);
}

size_t cutAtLineEnds(const char* begin, const char* end, size_t parts, size_t partBytes, std::vector<const char*>& bounds) {
    const size_t length = static_cast<size_t>(end - begin);
    parts = std::max<size_t>(1, std::min(parts, length / std::max<size_t>(partBytes, 1)));
    bounds.assign(1, begin);
    for (size_t x = 1; x < parts; ++x) {
        const char* at = std::max(bounds.back(), begin + length / parts * x);
        const void* lf = at < end ? std::memchr(at, '\n', static_cast<size_t>(end - at)) : nullptr;
        bounds.push_back(lf ? static_cast<const char*>(lf) + 1 : end);
    }
    bounds.push_back(end);
    return parts;
}

BlockReader::BlockReader(size_t blockBytes, size_t maxLineBytes, uint64_t failAt)
    : maxLineBytes_(std::max<size_t>(maxLineBytes, 1)), failAt_(failAt) {
    // The buffer never exceeds the line limit, so that a line is refused exactly when it
    // reaches the limit, whatever the block size.
    blockBytes_ = std::min(std::max<size_t>(blockBytes, 1), maxLineBytes_);
}

BlockReader::~BlockReader() {
    if (fd_ >= 0) ::close(fd_);
}

OpenStatus BlockReader::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return errno == ENOMEM ? OpenStatus::NoMemory : OpenStatus::CannotOpen;
    struct stat info;
    if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        const bool noMemory = errno == ENOMEM;
        ::close(fd_);
        fd_ = -1;
        return noMemory ? OpenStatus::NoMemory : OpenStatus::CannotOpen;
    }
    // A small regular file needs no whole block: one a little larger reads it at once.
    size_t first = blockBytes_;
    if (S_ISREG(info.st_mode)) {
        sizeHint_ = static_cast<uint64_t>(info.st_size);
        first = static_cast<size_t>(std::min<uint64_t>(blockBytes_, std::max<uint64_t>(sizeHint_ + 64, 4096)));
    }
    try {
        buffer_.resize(std::max<size_t>(first, 1));
    } catch (const std::bad_alloc&) {
        return OpenStatus::NoMemory;
    }
    return OpenStatus::Opened;
}

size_t BlockReader::refill(size_t kept) {
    size_t got = 0;
    while (kept + got < buffer_.size()) {
        size_t want = buffer_.size() - kept - got;
        if (offset_ >= failAt_) {
            failed_ = true;
            return got;
        }
        want = static_cast<size_t>(std::min<uint64_t>(want, failAt_ - offset_));
        const ssize_t n = ::read(fd_, buffer_.data() + kept + got, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return got;
        }
        if (n == 0) break;  // the end of the input
        got += static_cast<size_t>(n);
        offset_ += static_cast<uint64_t>(n);
    }
    return got;
}

}  // namespace velquor
