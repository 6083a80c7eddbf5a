// Lines of a plain or gzip-compressed file, or of standard input, in one pass.
//
// Used by the link-list reader. zlib reads both kinds: it looks at the first two bytes
// for the gzip magic (1f 8b) and passes any other file through unchanged, so a pipe is
// read once and never rewound. A gzip stream that ends early, or any read error, ends
// the read with ReadError (line 0: the fault is in the file, not on a line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

class LineSource {
public:
    // Opens `path` ("-": standard input). Throws ReadError when it cannot be opened.
    explicit LineSource(const std::string& path);
    ~LineSource();
    // Owns an open stream and its buffer: not copied.
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next line without its line feed, valid until the next call; false at the end.
    // Throws ReadError on a read error or a truncated gzip stream, std::bad_alloc when a
    // line does not fit in memory.
    bool next(std::string_view& line);

private:
    bool fill();  // reads more bytes after the kept ones; false at the end of the input

    void* file_ = nullptr;  // gzFile
    std::vector<char> buffer_;
    size_t begin_ = 0;  // first byte not yet handed out
    size_t end_ = 0;    // one past the last byte read
    bool atEnd_ = false;
};

}  // namespace velquor
