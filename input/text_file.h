// Line-by-line reading of an input file in large blocks, with no string per line.
//
// A line ends at a line feed; a carriage return directly before it belongs to the line
// end, so CR LF files read like LF files. The last line needs no line feed, and a line
// feed at the very end starts no further line. An empty file has no lines.
#pragma once

#include <cstdint>
#include <cstdio>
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
    // Grows or shrinks to n bytes, keeping the first ones.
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

class TextFile {
public:
    // Opens `path` for reading. False when it cannot be opened or names a directory.
    bool open(const std::string& path);
    ~TextFile();
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Counts the lines from the current position to the end. False on a read error.
    bool countLines(uint64_t& lines);

    // Calls `take(line)` for each line until it returns false or the file ends.
    // False on a read error.
    template <class Take>
    bool forEachLine(Take&& take);

    // Calls `take(begin, end)` with successive runs of whole lines: every run but the last
    // ends with a line feed, and the last one is the file's last line when that has none.
    // Stops when `take` returns false. False on a read error.
    template <class Take>
    bool forEachChunk(Take&& take);

private:
    // Reads more bytes behind the `kept` bytes at the buffer's front; 0 at the end.
    size_t refill(size_t kept);

    std::FILE* file_ = nullptr;
    ByteBuffer buffer_;
    bool failed_ = false;
};

template <class Take>
bool TextFile::forEachChunk(Take&& take) {
    size_t kept = 0;
    for (;;) {
        const size_t got = refill(kept);
        if (failed_) return false;
        const size_t filled = kept + got;
        if (got == 0) {
            if (filled > 0) take(buffer_.data(), buffer_.data() + filled);
            return true;
        }
        // The run ends after the last line feed of the buffer; the rest waits for more bytes.
        size_t end = filled;
        while (end > 0 && buffer_[end - 1] != '\n') --end;
        if (end > 0 && !take(buffer_.data(), buffer_.data() + end)) return true;
        kept = filled - end;
        if (kept > 0 && end > 0) std::memmove(buffer_.data(), buffer_.data() + end, kept);
        if (kept == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a very long line
    }
}

template <class Take>
bool TextFile::forEachLine(Take&& take) {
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
