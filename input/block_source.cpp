// The block source (see block_source.h), on the system's file descriptors: one open, reads
// until the buffer is full or the input ends, nothing read twice. gzip members are
// inflated by the inflater (input/inflater.h), restarted at each member's end, so that
// bytes after a member are seen: another member is read on, anything else is a fault that
// names its offset.
#include "input/block_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "input/inflater.h"

namespace velquor {

namespace {

constexpr size_t kPackedBytes = size_t{128} << 10;  // compressed bytes read at a time
constexpr size_t kLeastBlock = 4096;

bool isGzipMagic(const unsigned char* at) { return at[0] == 0x1f && at[1] == 0x8b; }

}  // namespace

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

BlockSource::BlockSource(const BlockSourceOptions& options) : options_(options) {
    // The buffer never exceeds the line limit, so that a line is refused exactly when it
    // reaches the limit, whatever the block size.
    options_.maxLineBytes = std::max<size_t>(options_.maxLineBytes, 1);
    options_.blockBytes = std::min(std::max<size_t>(options_.blockBytes, 1), options_.maxLineBytes);
}

BlockSource::~BlockSource() {
    if (fd_ >= 0) ::close(fd_);
}

OpenStatus BlockSource::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return start();
}

OpenStatus BlockSource::openStandardInput() {
    fd_ = fcntl(0, F_DUPFD_CLOEXEC, 0);
    return start();
}

OpenStatus BlockSource::start() {
    if (fd_ < 0) {
        errno_ = errno;
        return errno_ == ENOMEM ? OpenStatus::NoMemory : OpenStatus::CannotOpen;
    }
    struct stat info;
    if (fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        errno_ = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd_);
        fd_ = -1;
        return errno_ == ENOMEM ? OpenStatus::NoMemory : OpenStatus::CannotOpen;
    }
    // A small regular file needs no whole block: one a little larger reads it at once.
    size_t first = options_.blockBytes;
    if (S_ISREG(info.st_mode)) {
        sizeHint_ = static_cast<uint64_t>(info.st_size);
        first = static_cast<size_t>(std::min<uint64_t>(options_.blockBytes, std::max<uint64_t>(sizeHint_ + 64, kLeastBlock)));
    }
    try {
        buffer_.resize(std::max<size_t>(first, 1));
        if (!options_.gzip) return OpenStatus::Opened;
        // The first two bytes tell gzip from text; text bytes stay at the buffer's front.
        unsigned char head[2];
        size_t got = 0;
        while (got < 2) {
            const size_t more = readFile(head + got, 2 - got);
            if (more == 0) break;
            got += more;
        }
        if (fault_ != ReadStatus::Done) return OpenStatus::Opened;  // the first read answers Failed
        if (got < 2 || !isGzipMagic(head)) {
            if (buffer_.size() < got) buffer_.resize(got);
            std::memcpy(buffer_.data(), head, got);
            preread_ = got;
            return OpenStatus::Opened;
        }
        // A small file needs no more compressed room than its size; the text inflated
        // from it is usually larger, so the text buffer is a whole block.
        packedSize_ = sizeHint_ > 0 ? std::clamp<size_t>(static_cast<size_t>(sizeHint_), kLeastBlock, kPackedBytes)
                                    : kPackedBytes;
        packed_.reset(new unsigned char[packedSize_]);
        if (buffer_.size() < options_.blockBytes) buffer_.resize(options_.blockBytes);
        std::memcpy(packed_.get(), head, 2);
        zip_ = std::make_unique<Inflater>();
        zip_->setInput(packed_.get(), 2);
    } catch (const std::bad_alloc&) {
        return OpenStatus::NoMemory;
    }
    return OpenStatus::Opened;
}

void BlockSource::fail(int error, const std::string& why) {
    if (fault_ != ReadStatus::Done) return;
    fault_ = ReadStatus::Failed;
    errno_ = error;
    failure_ = why;
}

size_t BlockSource::readFile(unsigned char* to, size_t room) {
    for (;;) {
        if (offset_ >= options_.failAt) {
            fail(EIO, std::strerror(EIO));
            return 0;
        }
        room = static_cast<size_t>(std::min<uint64_t>(room, options_.failAt - offset_));
        const ssize_t n = ::read(fd_, to, room);
        if (n >= 0) {
            offset_ += static_cast<uint64_t>(n);
            return static_cast<size_t>(n);
        }
        if (errno == EINTR) continue;
        fail(errno, std::strerror(errno));
        return 0;
    }
}

bool BlockSource::readCompressed() {
    if (fileEnded_) return false;
    const size_t kept = zip_->inputBytes();
    if (kept > 0) std::memmove(packed_.get(), zip_->input(), kept);
    zip_->setInput(packed_.get(), kept);
    const size_t got = readFile(packed_.get() + kept, packedSize_ - kept);
    if (got == 0) {
        fileEnded_ = true;
        return false;
    }
    zip_->setInput(packed_.get(), kept + got);
    return true;
}

size_t BlockSource::inflateInto(char* to, size_t room) {
    for (;;) {
        if (!inMember_) {  // a member ended: the input ends here or another member starts
            while (zip_->inputBytes() < 2 && readCompressed()) {
            }
            if (fault_ != ReadStatus::Done || zip_->inputBytes() == 0) return 0;
            if (zip_->inputBytes() < 2 || !isGzipMagic(zip_->input())) {
                fail(0, "data after the gzip stream at byte " + std::to_string(offset_ - zip_->inputBytes()) +
                            " of the file (not a gzip member)");
                return 0;
            }
            if (!zip_->restart()) {
                fail(0, "cannot restart the gzip reader");
                return 0;
            }
            inMember_ = true;
        }
        if (zip_->inputBytes() == 0 && !readCompressed()) {
            fail(0, "truncated gzip stream (unexpected end of file)");
            return 0;
        }
        size_t produced = 0;
        switch (zip_->inflate(to, room, produced)) {
        case Inflater::Result::MemberEnd:
            inMember_ = false;
            break;
        case Inflater::Result::Ok:
            break;
        case Inflater::Result::NoMemory:
            fail(ENOMEM, std::strerror(ENOMEM));
            return 0;
        case Inflater::Result::Corrupt:
            fail(0, "corrupt gzip stream: " + zip_->fault());
            return 0;
        }
        if (produced > 0) return produced;
    }
}

size_t BlockSource::readText(char* to, size_t room) {
    if (zip_ != nullptr) return inflateInto(to, room);
    return readFile(reinterpret_cast<unsigned char*>(to), room);
}

void BlockSource::checkNul(size_t from, size_t n) {
    if (!options_.stopAtNul || n == 0) return;
    if (const void* nul = std::memchr(buffer_.data() + from, '\0', n)) {
        fault_ = ReadStatus::NulByte;
        faultAt_ = static_cast<size_t>(static_cast<const char*>(nul) - buffer_.data());
    }
}

size_t BlockSource::refill(size_t kept) {
    size_t got = preread_;  // bytes that open read to tell gzip from text
    preread_ = 0;
    checkNul(kept, got);
    while (kept + got < buffer_.size() && fault_ == ReadStatus::Done) {
        const size_t n = readText(buffer_.data() + kept + got, buffer_.size() - kept - got);
        if (n == 0) break;  // the end of the input, or a fault
        checkNul(kept + got, n);
        got += n;
    }
    return got;
}

}  // namespace velquor
