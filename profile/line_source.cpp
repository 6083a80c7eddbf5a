// Lines of a plain or gzip-compressed input through zlib's gz functions (see the header).
#include "profile/line_source.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "profile/edge_list.h"

namespace velquor {

namespace {

// The buffer starts at 1 MiB and only grows, doubling in fill, when a line needs more room.
constexpr size_t kBlockBytes = size_t{1} << 20;

// file_ is held as void* in the header, so callers need no zlib header; this casts it back.
gzFile gz(void* file) { return static_cast<gzFile>(file); }

// A system error (Z_ERRNO) reports errno's text, Z_BUF_ERROR is taken as an input that stops
// mid-stream, and anything else reports zlib's own message.
std::string zlibFault(gzFile file) {
    int code = Z_OK;
    const char* text = gzerror(file, &code);
    if (code == Z_ERRNO) return std::strerror(errno);
    if (code == Z_BUF_ERROR) return "truncated gzip stream (unexpected end of file)";
    return std::string("corrupt gzip stream: ") + (text != nullptr ? text : "unknown fault");
}

}  // namespace

// Standard input is opened through a duplicate of descriptor 0, so gzclose closes the copy and
// leaves 0 open. The copy is closed by hand if gzdopen fails. errno is cleared first so that a
// failure that sets no errno is reported as ENOMEM.
LineSource::LineSource(const std::string& path) : buffer_(kBlockBytes) {
    errno = 0;
    if (path == "-") {
        const int fd = dup(0);
        file_ = fd < 0 ? nullptr : gzdopen(fd, "rb");
        if (file_ == nullptr && fd >= 0) close(fd);
    } else {
        file_ = gzopen(path.c_str(), "rb");
    }
    if (file_ == nullptr) throw ReadError(std::string("cannot open: ") + std::strerror(errno != 0 ? errno : ENOMEM), 0);
    // Sets zlib's internal buffer to 128 KiB; zlib takes this only before the first read.
    gzbuffer(gz(file_), 1U << 17);
}

LineSource::~LineSource() {
    if (file_ != nullptr) gzclose(gz(file_));
}

// The unread tail is moved to the front, and the buffer doubles when less than half a block is
// free after the move. A read asks for at most 1 GiB, because gzread takes an unsigned count and
// returns an int.
bool LineSource::fill() {
    if (atEnd_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < kBlockBytes / 2) buffer_.resize(buffer_.size() * 2);
    const size_t room = buffer_.size() - end_;
    const unsigned ask = static_cast<unsigned>(room < (size_t{1} << 30) ? room : (size_t{1} << 30));
    const int got = gzread(gz(file_), buffer_.data() + end_, ask);
    if (got < 0) throw ReadError(zlibFault(gz(file_)), 0);
    // A zero read is either a clean end or a stream cut short; only gzerror's code tells them
    // apart.
    if (got == 0) {
        int code = Z_OK;
        gzerror(gz(file_), &code);
        if (code != Z_OK) throw ReadError(zlibFault(gz(file_)), 0);
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<size_t>(got);
    return true;
}

// `searched` keeps bytes already scanned from being scanned again. With begin_ = 900, end_ = 1000
// and no line feed, kept = 100; fill moves those bytes to 0..100, and the search resumes at 100. A
// last line without a line feed is still returned, and an empty rest returns false. A fill can
// move or reallocate the buffer, so an earlier view becomes invalid.
bool LineSource::next(std::string_view& line) {
    size_t searched = begin_;
    for (;;) {
        const void* feed = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
        if (feed != nullptr) {
            const size_t at = static_cast<size_t>(static_cast<const char*>(feed) - buffer_.data());
            line = std::string_view(buffer_.data() + begin_, at - begin_);
            begin_ = at + 1;
            return true;
        }
        const size_t kept = end_ - begin_;
        if (!fill()) break;
        searched = begin_ + kept;
    }
    if (begin_ == end_) return false;
    line = std::string_view(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_;
    return true;
}

}  // namespace velquor
