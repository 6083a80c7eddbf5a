// Line-by-line reading of an input file in large blocks, with no string per line.
//
// A line ends at a line feed; a carriage return directly before it belongs to the line
// end, so CR LF files read like LF files. The last line needs no line feed, and a line
// feed at the very end starts no further line. An empty file has no lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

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

private:
    // Reads more bytes behind the `kept` bytes at the buffer's front; 0 at the end.
    size_t refill(size_t kept);

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    bool failed_ = false;
};

template <class Take>
bool TextFile::forEachLine(Take&& take) {
    size_t kept = 0;
    for (;;) {
        const size_t got = refill(kept);
        if (failed_) return false;
        const size_t filled = kept + got;
        if (got == 0) {
            if (filled > 0) take(std::string_view(buffer_.data(), filled));
            return true;
        }
        const char* data = buffer_.data();
        size_t begin = 0;
        for (;;) {
            const void* lf = std::memchr(data + begin, '\n', filled - begin);
            if (!lf) break;
            const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - data);
            size_t stop = end;
            if (stop > begin && data[stop - 1] == '\r') --stop;
            if (!take(std::string_view(data + begin, stop - begin))) return true;
            begin = end + 1;
        }
        kept = filled - begin;
        if (kept > 0 && begin > 0) std::memmove(buffer_.data(), data + begin, kept);
        if (kept == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a very long line
    }
}

}  // namespace velquor
