// Lines of a plain or gzip-compressed file, or of standard input, in one pass.
//
// Used by the link-list reader. The first two bytes tell the kind: the gzip magic (1f 8b)
// makes the input a series of gzip members, inflated one after another as `gzip -dc`
// does; anything else is read as it is. A pipe is read once and never rewound.
//
// Bounded memory whatever the input: a line longer than kMaxLineBytes ends the read with
// ReadError naming that line, and a NUL byte stops the reading as soon as it is read (no
// more bytes are taken in), the read ending with ReadError on that line once the lines
// before it are handed out. Faults of the file itself (a read error, a gzip stream that
// is corrupt or ends early, bytes after a member that do not start another) are ReadError
// with line 0; memory exhaustion, at open or later, is std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct z_stream_s;

namespace velquor {

class LineSource {
public:
    // The longest line held whole, 256 MiB (the limit of the velquor command's reader).
    static constexpr size_t kMaxLineBytes = size_t{256} << 20;

    // Opens `path` ("-": standard input). Throws ReadError when it cannot be opened,
    // std::bad_alloc when its buffers cannot be had.
    explicit LineSource(const std::string& path, size_t maxLineBytes = kMaxLineBytes);
    ~LineSource();
    // Owns an open descriptor and its buffers: not copied.
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next line without its line feed, valid until the next call; false at the end.
    bool next(std::string_view& line);

private:
    bool fill();                           // reads more text after the kept bytes; false at the end
    size_t readText(char* to, size_t room);  // up to `room` bytes of text; 0 at the end
    size_t inflateInto(char* to, size_t room);
    bool readCompressed();                 // more compressed bytes; false at the end of the file
    size_t readFile(unsigned char* to, size_t room);
    void grow();
    void release();  // frees what is held (the destructor, and a constructor that fails)
    // ReadError on the line being assembled.
    [[noreturn]] void failOnLine(const std::string& message) const;

    int fd_ = -1;
    size_t maxLineBytes_;
    char* buffer_ = nullptr;  // text, malloc'd (realloc can move large blocks without copying)
    size_t size_ = 0;         // bytes of buffer_
    size_t begin_ = 0;        // first byte not yet handed out
    size_t end_ = 0;          // one past the last byte read
    size_t nulAt_ = SIZE_MAX;  // position in buffer_ of the first NUL read, if any
    uint64_t linesOut_ = 0;    // lines handed out
    bool atEnd_ = false;
    bool lastFillFull_ = false;  // the last read filled the buffer: a larger one reads faster

    // gzip input
    z_stream_s* zip_ = nullptr;  // null for plain input
    unsigned char* packed_ = nullptr;
    size_t packedSize_ = 0;
    uint64_t packedRead_ = 0;  // compressed bytes read from the file
    bool fileEnded_ = false;   // the file has no more bytes
    bool inMember_ = true;     // inside a gzip member (else at a boundary between members)
};

}  // namespace velquor
