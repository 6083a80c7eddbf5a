// Lines of a plain or gzip-compressed input (see the header). The file is read with
// read(2) and gzip members are inflated with zlib's inflate(), reset at each member's end,
// so that bytes after a member are seen: another member is read on, anything else is an
// error that names its offset.
#include "input/line_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "input/edge_list.h"

namespace velquor {

namespace {

// Text read at a time: the buffer starts small (a small file costs little) and grows to
// the block size while reads fill it, and beyond only to hold a longer line.
constexpr size_t kFirstBytes = size_t{4} << 10;
constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr size_t kPackedBytes = size_t{128} << 10;  // compressed bytes read at a time

bool isGzipMagic(const unsigned char* at) { return at[0] == 0x1f && at[1] == 0x8b; }

void* allocate(size_t bytes) {
    void* p = std::malloc(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

std::string sizeText(size_t bytes) {
    return bytes % (size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

LineSource::LineSource(const std::string& path, size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {
    errno = 0;
    fd_ = path == "-" ? fcntl(0, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENOMEM) throw std::bad_alloc();
        throw ReadError(std::string("cannot open: ") + std::strerror(errno), 0);
    }
    try {
        buffer_ = static_cast<char*>(allocate(kFirstBytes));
        size_ = kFirstBytes;
        size_t got = 0;  // the first bytes, enough to tell gzip from text
        while (got < 2) {
            const size_t more = readFile(reinterpret_cast<unsigned char*>(buffer_) + got, size_ - got);
            if (more == 0) break;
            got += more;
        }
        if (got >= 2 && isGzipMagic(reinterpret_cast<unsigned char*>(buffer_))) {
            struct stat file {};  // a small file needs no more than its size
            const bool sized = fstat(fd_, &file) == 0 && S_ISREG(file.st_mode) && file.st_size >= 0;
            packedSize_ = sized ? std::clamp<size_t>(static_cast<size_t>(file.st_size), kFirstBytes, kPackedBytes)
                                : kPackedBytes;
            packed_ = static_cast<unsigned char*>(allocate(packedSize_));
            std::memcpy(packed_, buffer_, got);  // got <= kFirstBytes <= packedSize_
            zip_ = new z_stream{};
            const int status = inflateInit2(zip_, 16 + MAX_WBITS);  // gzip members only
            if (status != Z_OK) {
                delete zip_;
                zip_ = nullptr;
                if (status == Z_MEM_ERROR) throw std::bad_alloc();
                throw ReadError("cannot start the gzip reader", 0);
            }
            zip_->next_in = packed_;
            zip_->avail_in = static_cast<uInt>(got);
        } else {
            end_ = got;
        }
    } catch (...) {
        release();
        throw;
    }
}

LineSource::~LineSource() { release(); }

void LineSource::release() {
    if (zip_ != nullptr) {
        inflateEnd(zip_);
        delete zip_;
        zip_ = nullptr;
    }
    std::free(packed_);
    packed_ = nullptr;
    std::free(buffer_);
    buffer_ = nullptr;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

size_t LineSource::readFile(unsigned char* to, size_t room) {
    for (;;) {
        const ssize_t got = read(fd_, to, room);
        if (got >= 0) {
            packedRead_ += static_cast<uint64_t>(got);
            return static_cast<size_t>(got);
        }
        if (errno == EINTR) continue;
        if (errno == ENOMEM) throw std::bad_alloc();
        throw ReadError(std::strerror(errno), 0);
    }
}

bool LineSource::readCompressed() {
    if (fileEnded_) return false;
    if (zip_->avail_in > 0) std::memmove(packed_, zip_->next_in, zip_->avail_in);
    zip_->next_in = packed_;
    const size_t got = readFile(packed_ + zip_->avail_in, packedSize_ - zip_->avail_in);
    if (got == 0) {
        fileEnded_ = true;
        return false;
    }
    zip_->avail_in += static_cast<uInt>(got);
    return true;
}

size_t LineSource::inflateInto(char* to, size_t room) {
    for (;;) {
        if (!inMember_) {  // a member ended: the input ends here or another member starts
            while (zip_->avail_in < 2 && readCompressed()) {
            }
            if (zip_->avail_in == 0) return 0;
            if (zip_->avail_in < 2 || !isGzipMagic(zip_->next_in))
                throw ReadError("data after the gzip stream at byte " +
                                    std::to_string(packedRead_ - zip_->avail_in) + " of the file (not a gzip member)",
                                0);
            if (inflateReset(zip_) != Z_OK) throw ReadError("cannot restart the gzip reader", 0);
            inMember_ = true;
        }
        if (zip_->avail_in == 0 && !readCompressed())
            throw ReadError("truncated gzip stream (unexpected end of file)", 0);
        zip_->next_out = reinterpret_cast<unsigned char*>(to);
        zip_->avail_out = static_cast<uInt>(room < (size_t{1} << 30) ? room : (size_t{1} << 30));
        const uInt before = zip_->avail_out;
        const int status = inflate(zip_, Z_NO_FLUSH);
        const size_t produced = before - zip_->avail_out;
        switch (status) {
        case Z_STREAM_END:
            inMember_ = false;
            break;
        case Z_OK:
            break;
        case Z_BUF_ERROR:  // no progress: more input is needed, read at the top of the loop
            if (zip_->avail_in > 0) throw ReadError("corrupt gzip stream: no progress", 0);
            break;
        case Z_MEM_ERROR:
            throw std::bad_alloc();
        default:
            throw ReadError(std::string("corrupt gzip stream: ") + (zip_->msg != nullptr ? zip_->msg : "unknown fault"),
                            0);
        }
        if (produced > 0) return produced;
    }
}

size_t LineSource::readText(char* to, size_t room) {
    if (zip_ != nullptr) return inflateInto(to, room);
    return readFile(reinterpret_cast<unsigned char*>(to), room);
}

void LineSource::grow() {
    const size_t most = maxLineBytes_ + kBlockBytes;  // a whole longest line and one read
    if (size_ >= most) return;
    const size_t bigger = size_ > most / 2 ? most : size_ * 2;
    void* moved = std::realloc(buffer_, bigger);
    if (moved == nullptr) throw std::bad_alloc();
    buffer_ = static_cast<char*>(moved);
    size_ = bigger;
}

bool LineSource::fill() {
    if (atEnd_ || nulAt_ != SIZE_MAX) return false;  // no more bytes are taken in after a NUL
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (size_ - end_ < std::min(size_, kBlockBytes) / 2 || (lastFillFull_ && size_ < kBlockBytes)) grow();
    const size_t room = size_ - end_;
    const size_t got = readText(buffer_ + end_, room);
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    lastFillFull_ = got == room;
    if (const void* nul = std::memchr(buffer_ + end_, '\0', got))
        nulAt_ = static_cast<size_t>(static_cast<const char*>(nul) - buffer_);
    end_ += got;
    return true;
}

void LineSource::failOnLine(const std::string& message) const {
    throw ReadError(message, linesOut_ + 1);
}

bool LineSource::next(std::string_view& line) {
    size_t searched = begin_;
    size_t stop = end_;  // one past the line
    for (;;) {
        const void* feed = std::memchr(buffer_ + searched, '\n', end_ - searched);
        if (feed != nullptr) {
            stop = static_cast<size_t>(static_cast<const char*>(feed) - buffer_);
            break;
        }
        const size_t kept = end_ - begin_;
        if (kept > maxLineBytes_) failOnLine("line longer than " + sizeText(maxLineBytes_));
        if (!fill()) {
            stop = end_;
            break;
        }
        searched = begin_ + kept;
    }
    if (stop - begin_ > maxLineBytes_) failOnLine("line longer than " + sizeText(maxLineBytes_));
    if (nulAt_ >= begin_ && nulAt_ < stop) failOnLine("NUL byte: not a text file");
    if (stop == end_ && begin_ == end_) return false;
    line = std::string_view(buffer_ + begin_, stop - begin_);
    begin_ = stop < end_ ? stop + 1 : end_;
    ++linesOut_;
    return true;
}

}  // namespace velquor
