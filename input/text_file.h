// Reading an input file once, front to back, in blocks of whole lines.
//
// Used by both readers. The file is opened and read exactly once, so a pipe, a FIFO or
// /dev/stdin reads as a regular file does. No string is made per line: a reader is handed
// runs of whole lines that lie in the block buffer.
//
// A line ends at a line feed; a carriage return directly before it belongs to the line
// end, so CR LF files read like LF files. The last line needs no line feed, and a line
// feed at the very end starts no further line. An empty file has no lines.
//
// A line longer than the block makes the buffer grow (doubling) up to a line limit; a
// line of the limit's length or more (its line end not counted) ends the reading with
// LineTooLong, whatever the block size, which is how endless input without line feeds
// (/dev/zero) ends in bounded time and memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

// A byte buffer that reads fill: unlike a vector it is not zeroed first.
class ByteBuffer {
public:
    char* data() { return bytes_.get(); }
    size_t size() const { return size_; }
    char& operator[](size_t x) { return bytes_[x]; }
    // Grows or shrinks to n bytes, keeping the first ones. Throws std::bad_alloc.
    void resize(size_t n) {
        std::unique_ptr<char[]> bigger(new char[n]);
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

// Cuts a run of whole lines into up to `parts` parts of at least `partBytes` bytes each
// (about equal, each ending at a line end), for parsing on several threads; `bounds`
// receives the parts' limits (one more than the parts), and the number of parts is
// returned: 1 when the run is too short to pay for threads.
size_t cutAtLineEnds(const char* begin, const char* end, size_t parts, size_t partBytes, std::vector<const char*>& bounds);

// How a file was opened.
enum class OpenStatus {
    Opened,
    CannotOpen,  // missing, unreadable, or a directory
    NoMemory,    // the system answered ENOMEM, or the first block could not be had
};

// How a walk over the lines ended.
enum class ReadStatus {
    Done,         // the end of the input, or the reader asked to stop
    Failed,       // a read error
    LineTooLong,  // a line beyond the line limit
};

class BlockReader {
public:
    // blockBytes: the size of one read (at least 1, at most maxLineBytes); maxLineBytes:
    // the line limit; failAt: a read error is reported when reading reaches this byte offset (a
    // seam for tests; UINT64_MAX for none).
    BlockReader(size_t blockBytes, size_t maxLineBytes, uint64_t failAt = UINT64_MAX);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Opens `path` for reading. Does not throw.
    OpenStatus open(const std::string& path);
    // The size of a regular file as it was opened; 0 for pipes, FIFOs and devices.
    uint64_t sizeHint() const { return sizeHint_; }

    // Calls `take(begin, end)` with successive runs of whole lines: every run but the last
    // ends with a line feed, and the last one is the file's last line when that has none.
    // Stops when `take` returns false. Throws std::bad_alloc when the buffer cannot grow.
    template <class Take>
    ReadStatus forEachChunk(Take&& take);

    // Calls `take(line)` for each line, its line end left out, until it returns false or
    // the input ends.
    template <class Take>
    ReadStatus forEachLine(Take&& take);

private:
    // Reads behind the `kept` bytes at the buffer's front until it is full or the input
    // ends; the number of bytes read, 0 at the end. Sets failed_ on a read error.
    size_t refill(size_t kept);

    int fd_ = -1;
    size_t blockBytes_;
    size_t maxLineBytes_;
    uint64_t failAt_;
    uint64_t offset_ = 0;
    uint64_t sizeHint_ = 0;
    ByteBuffer buffer_;
    bool failed_ = false;
};

template <class Take>
ReadStatus BlockReader::forEachChunk(Take&& take) {
    size_t kept = 0;
    for (;;) {
        const size_t got = refill(kept);
        if (failed_) return ReadStatus::Failed;
        const size_t filled = kept + got;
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
            if (buffer_.size() >= maxLineBytes_) return ReadStatus::LineTooLong;
            buffer_.resize(buffer_.size() > maxLineBytes_ / 2 ? maxLineBytes_ : buffer_.size() * 2);
        }
    }
}

template <class Take>
ReadStatus BlockReader::forEachLine(Take&& take) {
    return forEachChunk([&](const char* begin, const char* end) {
        while (begin < end) {
            const char* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
            const char* stop = lf ? lf : end;
            const char* lineEnd = lf && stop > begin && stop[-1] == '\r' ? stop - 1 : stop;
            if (!take(std::string_view(begin, static_cast<size_t>(lineEnd - begin)))) return false;
            begin = lf ? lf + 1 : end;
        }
        return true;
    });
}

}  // namespace velquor
