// The one source of input bytes for every reader: a file (or standard input) read once,
// front to back, in blocks of whole lines, plain or, when asked, inflated from gzip.
//
// Called by the velquor command's parsers (link_list, matrix), which take runs of whole
// lines and cut them into parts for their threads, and by the flexible edge list, which
// walks the lines. The file is opened and read exactly once, so a pipe, a FIFO or
// /dev/stdin reads as a regular file does. No string is made per line: a reader is handed
// runs of whole lines that lie in the block buffer.
//
// Lines. A line ends at a line feed; a carriage return directly before it belongs to the
// line end, so CR LF files read like LF files (nextLine). The last line needs no line
// feed (and is then handed out whole), and a line feed at the very end starts no further
// line. An empty input has no lines.
//
// Bounds. A line longer than the block makes the buffer grow (doubling) up to the line
// limit; a line of the limit's length or more (its line feed not counted) ends the read
// with LineTooLong, whatever the block size, which is how endless input without line
// feeds (/dev/zero) ends in bounded time and memory. With stopAtNul, the first NUL byte
// read ends the read with NulByte: nothing after it is read.
//
// Faults. A read error, the test seam failAt, and with gzip a stream that is corrupt or
// ends early or bytes after a member that do not start another, end the read with Failed
// (failure() says why). On Failed and on NulByte the whole lines read before the fault
// are handed out first (a reader that finds a fault in them reports its own), and the
// answer is the fault whatever the reader answered for them.
//
// gzip. With the gzip option an input that starts with the gzip magic (1f 8b) is a series
// of gzip members, inflated one after another as `gzip -dc` does; anything else is read as
// it is. Without it (the velquor command) every input is read as it is.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/huge_pages.h"

namespace velquor {

class Inflater;

// A byte buffer that reads fill: unlike a vector it is not zeroed first, and a large one
// lies in huge pages (core/huge_pages.h), so that filling it takes few page faults.
class ByteBuffer {
public:
    char* data() { return bytes_.get(); }
    size_t size() const { return size_; }
    char& operator[](size_t x) { return bytes_[x]; }
    // Grows or shrinks to n bytes, keeping the first ones. Throws std::bad_alloc.
    void resize(size_t n) {
        std::unique_ptr<char[]> bigger(newLargeBytes(n));
        if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), n < size_ ? n : size_);
        bytes_ = std::move(bigger);
        size_ = n;
    }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
};

// The number of line feeds in p .. p+n-1, eight bytes at a time.
uint64_t countLineFeeds(const char* p, size_t n);

// The lines of a run: its line feeds, and one more when its last line has none.
uint64_t linesIn(const char* begin, const char* end);

// The line at `begin` of a run of whole lines, its line end (LF or CR LF) left out;
// `next` receives the start of the following line (`end` after the last one).
inline std::string_view nextLine(const char* begin, const char* end, const char*& next) {
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
    const char* stop = lf ? lf : end;
    next = lf ? lf + 1 : end;
    if (lf && stop > begin && stop[-1] == '\r') --stop;
    return std::string_view(begin, static_cast<size_t>(stop - begin));
}

// Cuts a run of whole lines into up to `parts` parts of at least `partBytes` bytes each
// (about equal, each ending at a line end), for parsing on several threads; `bounds`
// receives the parts' limits (one more than the parts), and the number of parts is
// returned: 1 when the run is too short to pay for threads.
size_t cutAtLineEnds(const char* begin, const char* end, size_t parts, size_t partBytes, std::vector<const char*>& bounds);

// How a source was opened.
enum class OpenStatus {
    Opened,
    CannotOpen,  // missing, unreadable, or a directory (error() says which)
    NoMemory,    // the system answered ENOMEM, or the first block could not be had
};

// How a walk over the input ended.
enum class ReadStatus {
    Done,         // the end of the input, or the reader asked to stop
    Failed,       // a read error or a gzip fault (failure() says which)
    LineTooLong,  // a line of the line limit or longer
    NulByte,      // a NUL byte, with stopAtNul
};

struct BlockSourceOptions {
    size_t blockBytes = size_t{1} << 20;      // bytes of one read (at least 1, at most maxLineBytes)
    size_t maxLineBytes = size_t{256} << 20;  // the line limit: a line this long or longer is refused
    uint64_t failAt = UINT64_MAX;             // tests: a read error when the file's bytes read reach this
    bool gzip = false;                        // inflate an input that starts with the gzip magic
    bool stopAtNul = false;                   // a NUL byte ends the read
};

class BlockSource {
public:
    explicit BlockSource(const BlockSourceOptions& options);
    ~BlockSource();
    BlockSource(const BlockSource&) = delete;
    BlockSource& operator=(const BlockSource&) = delete;

    // Opens `path` for reading, or a duplicate of standard input. Does not throw.
    OpenStatus open(const std::string& path);
    OpenStatus openStandardInput();
    // The size of a regular file as it was opened; 0 for pipes, FIFOs and devices.
    uint64_t sizeHint() const { return sizeHint_; }
    // The errno of the last fault (open or read), ENOMEM when memory ran out; 0 for a gzip fault.
    int error() const { return errno_; }
    // What the last Failed was: the system's text for error(), or the gzip fault.
    const std::string& failure() const { return failure_; }

    // Calls `take(begin, end)` with successive runs of whole lines: every run but the last
    // ends with a line feed, and the last one is the input's last line when that has none.
    // Stops when `take` returns false. Throws std::bad_alloc when the buffer cannot grow.
    template <class Take>
    ReadStatus forEachChunk(Take&& take);

private:
    OpenStatus start();
    void checkNul(size_t from, size_t n);  // with stopAtNul: a NUL in buffer_[from, from + n) is the fault
    // Reads behind the `kept` bytes at the buffer's front until it is full or the input
    // ends; the number of bytes read, 0 at the end. Sets fault_ on a fault (and on a NUL).
    size_t refill(size_t kept);
    size_t readText(char* to, size_t room);  // bytes of text, 0 at the end or on a fault
    size_t readFile(unsigned char* to, size_t room);
    size_t inflateInto(char* to, size_t room);
    bool readCompressed();  // more compressed bytes; false at the end of the file or on a fault
    void fail(int error, const std::string& why);

    BlockSourceOptions options_;
    int fd_ = -1;
    uint64_t offset_ = 0;  // file bytes read
    uint64_t sizeHint_ = 0;
    ByteBuffer buffer_;
    size_t preread_ = 0;  // text bytes already at the buffer's front after open
    ReadStatus fault_ = ReadStatus::Done;
    size_t faultAt_ = 0;  // with a NUL: its position in the buffer
    int errno_ = 0;
    std::string failure_;

    // gzip input
    std::unique_ptr<Inflater> zip_;  // null for plain input
    std::unique_ptr<unsigned char[]> packed_;
    size_t packedSize_ = 0;
    bool fileEnded_ = false;  // the file has no more bytes
    bool inMember_ = true;    // inside a gzip member (else at a boundary between members)
};

template <class Take>
ReadStatus BlockSource::forEachChunk(Take&& take) {
    size_t kept = 0;
    for (;;) {
        const size_t got = refill(kept);
        const size_t filled = kept + got;
        if (fault_ != ReadStatus::Done) {
            // The whole lines before the fault (before the NUL's line) are the reader's.
            const size_t upTo = fault_ == ReadStatus::NulByte ? faultAt_ : filled;
            const void* last = upTo > 0 ? memrchr(buffer_.data(), '\n', upTo) : nullptr;
            if (last) take(static_cast<const char*>(buffer_.data()), static_cast<const char*>(last) + 1);
            return fault_;
        }
        if (got == 0) {
            if (filled > 0) take(static_cast<const char*>(buffer_.data()), static_cast<const char*>(buffer_.data()) + filled);
            return ReadStatus::Done;
        }
        // The run ends after the last line feed of the buffer; the rest waits for more bytes.
        const void* last = memrchr(buffer_.data(), '\n', filled);
        const size_t end = last ? static_cast<size_t>(static_cast<const char*>(last) - buffer_.data()) + 1 : 0;
        if (end > 0 && !take(static_cast<const char*>(buffer_.data()), static_cast<const char*>(buffer_.data()) + end))
            return ReadStatus::Done;
        kept = filled - end;
        if (kept > 0 && end > 0) std::memmove(buffer_.data(), buffer_.data() + end, kept);
        if (kept == buffer_.size()) {  // a line longer than the buffer
            if (buffer_.size() >= options_.maxLineBytes) return ReadStatus::LineTooLong;
            buffer_.resize(buffer_.size() > options_.maxLineBytes / 2 ? options_.maxLineBytes : buffer_.size() * 2);
        }
    }
}

}  // namespace velquor
