// Fuzz target for velquor-profile's flexible link-list reader and its other formats' readers (libFuzzer).
//
// Input layout: the first byte picks the reader's options, the second how the gzip copy
// is cut into members, the rest is the file.
//     byte 0 % 3        delimiter: auto, tab, comma
//     byte 0 / 3 % 3    header: detect, present, absent
//     byte 0 / 9 % 2    declared nodes: none, 0 .. 99
//     byte 1            0: one gzip member; k: two members, cut at k/256 of the text
// A file that starts with the gzip magic is read as gzip itself: only its safety is
// checked (a fuzzed gzip stream, members and the bytes after them).
// Whatever the bytes, reading must not crash or touch memory outside its arrays (the
// build runs under AddressSanitizer and UndefinedBehaviorSanitizer), and the file read
// plain, the file read gzip-compressed, the text parsed in memory and the text parsed on
// three threads in parts of a line or two must agree: the same network (node count,
// names, pairs, self-links and data lines) or the same error on the same line. Any
// difference aborts. The same file is then read as the format byte 1 % 5 names (detected,
// GML, Pajek, GraphML, Matrix Market), where only safety is required.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "input/edge_list.h"
#include "input/network_file.h"

namespace {

// A file in memory (memfd) holding `bytes`, reopened by path as the reader opens any file.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
        if (fd_ < 0) std::abort();
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& hold(const std::string& bytes) {
        if (ftruncate(fd_, 0) != 0) std::abort();
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t put = pwrite(fd_, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
            if (put <= 0) std::abort();
            at += static_cast<size_t>(put);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// `text` as one gzip member (deflate with a gzip header).
std::string gzipMember(const std::string& text) {
    z_stream z{};
    // A small window and hash table: the inputs are small, and each run sets the state up anew.
    if (deflateInit2(&z, 1, Z_DEFLATED, 16 + 9, 1, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// What one read gave: the network as names, or the error and its line.
struct Outcome {
    bool read = false;
    std::string error;
    uint64_t line = 0;
    int32_t nodeCount = 0;
    std::vector<std::string> names;
    std::vector<int32_t> pairs;
    uint64_t selfLinks = 0, dataLines = 0;

    bool operator==(const Outcome& o) const {
        return read == o.read && error == o.error && line == o.line && nodeCount == o.nodeCount &&
               names == o.names && pairs == o.pairs && selfLinks == o.selfLinks && dataLines == o.dataLines;
    }
};

template <class Read>
Outcome outcomeOf(Read read) {
    Outcome o;
    try {
        const velquor::EdgeList e = read();
        o.read = true;
        o.nodeCount = e.nodeCount;
        if (e.nodeCount < 0) std::abort();
        for (int32_t v = 0; v < e.nodeCount; ++v) o.names.push_back(e.nodeName(v));
        for (int32_t v : e.pairs)
            if (v < 0 || v >= e.nodeCount) std::abort();
        if (e.pairs.size() % 2 != 0) std::abort();
        o.pairs = e.pairs;
        o.selfLinks = e.selfLinks;
        o.dataLines = e.dataLines;
    } catch (const velquor::ReadError& error) {
        o.error = error.what();
        o.line = error.line();
    } catch (const std::bad_alloc&) {
        o.error = "not enough memory";
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    velquor::EdgeListOptions options;
    options.delimiter = "\0\t,"[data[0] % 3];
    const velquor::HeaderMode headers[] = {velquor::HeaderMode::Detect, velquor::HeaderMode::Present,
                                           velquor::HeaderMode::Absent};
    options.header = headers[data[0] / 3 % 3];
    if (data[0] / 9 % 2 == 1) options.declaredNodes = 100;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string packed;
    if (data[1] == 0) {
        packed = gzipMember(text);
    } else {
        const size_t cut = text.size() * data[1] / 256;
        packed = gzipMember(text.substr(0, cut)) + gzipMember(text.substr(cut));
    }

    static MemoryFile plainFile("plain"), packedFile("packed");
    const std::string& plainPath = plainFile.hold(text);
    if (text.size() >= 2 && text[0] == '\x1f' && text[1] == '\x8b') {
        // The bytes are read as gzip themselves: only safety is required of them.
        outcomeOf([&] { return velquor::readEdgeList(plainPath, options); });
        return 0;
    }
    const std::string& packedPath = packedFile.hold(packed);
    const Outcome plain = outcomeOf([&] { return velquor::readEdgeList(plainPath, options); });
    const Outcome unpacked = outcomeOf([&] { return velquor::readEdgeList(packedPath, options); });
    const Outcome parsed = outcomeOf([&] { return velquor::parseEdgeList(text, options); });
    velquor::EdgeListOptions inParts = options;  // parsed on three threads, a part per line or two
    inParts.threads = 3;
    inParts.partBytes = 1;
    const Outcome parted = outcomeOf([&] { return velquor::parseEdgeList(text, inParts); });
    if (!(plain == unpacked) || !(plain == parsed) || !(plain == parted)) std::abort();
    // The other formats' readers on the same bytes: any outcome but a crash, a network in range.
    velquor::EdgeListOptions other;
    const velquor::InputFormat formats[] = {velquor::InputFormat::Detect, velquor::InputFormat::Gml,
                                            velquor::InputFormat::Pajek, velquor::InputFormat::GraphMl,
                                            velquor::InputFormat::MatrixMarket};
    other.format = formats[data[1] % 5];
    outcomeOf([&] { return velquor::readNetworkFile(plainPath, other); });
    return 0;
}
