// Format detection and the one read loop of every format (see the header).
#include "input/network_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/threads.h"
#include "input/block_source.h"
#include "input/format_parser.h"

namespace velquor {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t x = 0; x < prefix.size(); ++x)
        if (lower(s[x]) != lower(prefix[x])) return false;
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view skipSpace(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    return s;
}

// What the first bytes of a binary file say it is, or nullptr.
const char* binaryKind(std::string_view head) {
    struct Magic {
        std::string_view bytes;
        const char* kind;
    };
    static const Magic magics[] = {
        {std::string_view("PK\x03\x04", 4), "a ZIP archive (a spreadsheet such as .xlsx or .ods, or another archive)"},
        {std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "an OLE document (an .xls spreadsheet or another Office file)"},
        {"\x89PNG", "a PNG image"},
        {"\xFF\xD8\xFF", "a JPEG image"},
        {"GIF8", "a GIF image"},
        {"%PDF-", "a PDF document"},
        {"BZh", "bzip2-compressed data"},
        {std::string_view("\xFD" "7zXZ\x00", 6), "xz-compressed data"},
        {"\x28\xB5\x2F\xFD", "zstd-compressed data"},
        {"7z\xBC\xAF", "a 7z archive"},
        {std::string_view("SQLite format 3\x00", 16), "an SQLite database"},
        {"\x7F" "ELF", "an executable (ELF)"},
        {"PAR1", "a Parquet file"},
        {"\x89HDF", "an HDF5 file"},
    };
    for (const Magic& m : magics)
        if (startsWith(head, m.bytes)) return m.kind;
    return nullptr;
}

// The file name's extension in lower case, a ".gz" after it left out.
std::string extensionOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (char& c : name) c = lower(c);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

InputFormat formatOfExtension(const std::string& extension) {
    if (extension == "gml") return InputFormat::Gml;
    if (extension == "net" || extension == "paj" || extension == "pajek") return InputFormat::Pajek;
    if (extension == "graphml") return InputFormat::GraphMl;
    if (extension == "mtx" || extension == "mm") return InputFormat::MatrixMarket;
    return InputFormat::Detect;
}

// The root element's name of an XML text (a namespace prefix left out), or empty when the
// head does not reach it.
std::string xmlRoot(std::string_view s) {
    for (;;) {
        s = skipSpace(s);
        if (startsWith(s, "<?")) {
            const size_t end = s.find("?>");
            if (end == std::string_view::npos) return "";
            s.remove_prefix(end + 2);
        } else if (startsWith(s, "<!--")) {
            const size_t end = s.find("-->");
            if (end == std::string_view::npos) return "";
            s.remove_prefix(end + 3);
        } else if (startsWithNoCase(s, "<!doctype")) {
            if (startsWithNoCase(skipSpace(s.substr(9)), "html")) return "html";
            const size_t end = s.find('>');
            if (end == std::string_view::npos) return "";
            s.remove_prefix(end + 1);
        } else if (startsWith(s, "<")) {
            size_t end = 1;
            while (end < s.size() && !isSpace(s[end]) && s[end] != '>' && s[end] != '/') ++end;
            std::string name(s.substr(1, end - 1));
            const size_t colon = name.find(':');
            if (colon != std::string::npos) name.erase(0, colon + 1);
            for (char& c : name) c = lower(c);
            return name;
        } else {
            return "";
        }
    }
}

// A Pajek section line: '*' and one of the section words.
bool isPajekSection(std::string_view line) {
    static const char* const words[] = {"*vertices", "*network", "*arcs", "*edges", "*arcslist", "*edgeslist", "*matrix"};
    for (const char* w : words)
        if (startsWithNoCase(line, w) && (line.size() == std::strlen(w) || isSpace(line[std::strlen(w)]) ||
                                          line[std::strlen(w)] == ':'))
            return true;
    return false;
}

// The first line of `s` that is neither blank nor a comment starting with `comment`.
std::string_view firstContentLine(std::string_view s, char comment) {
    while (!s.empty()) {
        const size_t lf = s.find('\n');
        std::string_view line = skipSpace(s.substr(0, lf));
        s = lf == std::string_view::npos ? std::string_view() : s.substr(lf + 1);
        while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
        if (!line.empty() && line[0] != comment) return line;
    }
    return {};
}

// GML: key-value pairs (a key, then a number or a quoted string) up to "graph [".
bool looksLikeGml(std::string_view s) {
    for (int pairs = 0; pairs < 64; ++pairs) {
        for (;;) {
            s = skipSpace(s);
            if (s.empty() || s[0] != '#') break;
            const size_t lf = s.find('\n');
            s = lf == std::string_view::npos ? std::string_view() : s.substr(lf + 1);
        }
        size_t end = 0;
        while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
        if (end == 0 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
        const std::string_view key = s.substr(0, end);
        s = skipSpace(s.substr(end));
        if (s.empty()) return false;
        if (s[0] == '[') return key == "graph" || key == "Graph";
        if (s[0] == '"') {
            const size_t close = s.find('"', 1);
            if (close == std::string_view::npos) return false;
            s.remove_prefix(close + 1);
        } else {
            size_t value = 0;
            while (value < s.size() && !isSpace(s[value])) ++value;
            const std::string_view number = s.substr(0, value);
            if (number.find_first_not_of("+-.0123456789eE") != std::string_view::npos) return false;
            s.remove_prefix(value);
        }
    }
    return false;
}

std::string refusalOf(const char* kind) { return std::string("looks like ") + kind + ", which is not a network file read here"; }

std::unique_ptr<FormatParser> parserFor(InputFormat format, const EdgeListOptions& options, uint64_t inputBytes) {
    switch (format) {
        case InputFormat::Gml: return makeGmlParser();
        case InputFormat::Pajek: return makePajekParser();
        case InputFormat::GraphMl: return makeGraphMlParser();
        case InputFormat::MatrixMarket: return makeMatrixMarketParser();
        default: return makeLinkListParser(options, inputBytes);
    }
}

bool hasLinkListOptions(const EdgeListOptions& o) {
    return o.delimiter != 0 || o.header != HeaderMode::Detect || o.declaredNodes >= 0 || o.ids != IdMode::Detect;
}

const char* displayName(InputFormat format) {
    switch (format) {
        case InputFormat::Gml: return "GML";
        case InputFormat::Pajek: return "Pajek";
        case InputFormat::GraphMl: return "GraphML";
        case InputFormat::MatrixMarket: return "Matrix Market";
        default: return "link list";
    }
}

// The first bytes of a regular file as they are on disk, for the refusal of a binary
// file whose first line already holds a NUL byte (the block source hands out no line then).
std::string rawHead(const std::string& path) {
    if (path == "-") return "";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char bytes[32];
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
    ::close(fd);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
}

// The runs of whole lines of `source` handed to `take` on the calling thread while a
// second thread reads and inflates the next run into the other of two buffers, so that
// inflating and parsing overlap. Answers the walk's end as forEachChunk does; an exception
// of `take` stops the reading thread and is rethrown once it has ended. Where no thread
// can be started, it is forEachChunk itself.
template <class Take>
ReadStatus forEachChunkAhead(BlockSource& source, Take&& take) {
    struct Run {
        std::vector<char> bytes;
        bool full = false;
    };
    Run runs[2];
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false, ended = false;
    ReadStatus status = ReadStatus::Done;
    std::exception_ptr readFault;
    const auto read = [&] {
        try {
            size_t next = 0;
            status = source.forEachChunk([&](const char* begin, const char* end) {
                Run& run = runs[next];
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return !run.full || stop; });
                    if (stop) return false;
                }
                run.bytes.assign(begin, end);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    run.full = true;
                }
                changed.notify_all();
                next = 1 - next;
                return true;
            });
        } catch (...) {
            readFault = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        changed.notify_all();
    };
    // Without a second thread (none to be had) the runs are read and parsed in turn.
    std::thread reader;
    if (roomForThread()) {
        try {
            reader = std::thread(read);
        } catch (const std::system_error&) {
        }
    }
    if (!reader.joinable()) return source.forEachChunk(take);
    const auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        reader.join();
    };
    try {
        for (size_t next = 0;; next = 1 - next) {
            Run& run = runs[next];
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return run.full || ended; });
                if (!run.full) break;
            }
            if (!take(static_cast<const char*>(run.bytes.data()), static_cast<const char*>(run.bytes.data()) + run.bytes.size()))
                break;
            {
                std::lock_guard<std::mutex> lock(mutex);
                run.full = false;
            }
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (readFault) std::rethrow_exception(readFault);
    return status;
}

bool isGzip(const std::string& head) { return head.size() >= 2 && head[0] == '\x1f' && head[1] == '\x8b'; }

// The text bytes a gzip file of `packed` bytes likely holds: its last member's size field
// (the size modulo 2^32) or four times the packed bytes, whichever is larger. Only an
// estimate, for reserving the pair list.
uint64_t gzipTextBytes(const std::string& path, uint64_t packed) {
    uint64_t text = 4 * packed;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    unsigned char size[4];
    if (packed >= 4 && ::pread(fd, size, 4, static_cast<off_t>(packed - 4)) == 4)
        text = std::max<uint64_t>(text, size[0] | size[1] << 8 | size[2] << 16 | uint64_t{size[3]} << 24);
    ::close(fd);
    return text;
}

std::string sizeText(size_t bytes) {
    return bytes % (size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

// Chooses the format of the input from its first run of lines and makes its parser.
class FormatChoice {
public:
    FormatChoice(const std::string& path, const EdgeListOptions& options, uint64_t inputBytes)
        : path_(path), options_(options), inputBytes_(inputBytes) {}

    FormatParser& parserOf(const char* begin, const char* end) {
        if (!parser_) start(std::string_view(begin, static_cast<size_t>(end - begin)));
        return *parser_;
    }
    FormatParser* parser() { return parser_.get(); }

    void start(std::string_view head) {
        InputFormat format = options_.format;
        if (format == InputFormat::Detect) {
            std::string refusal;
            format = detectFormat(head, path_, refusal);
            if (!refusal.empty()) throw ReadError(refusal, 0);
        }
        if (format != InputFormat::LinkList && hasLinkListOptions(options_))
            throw ReadError(std::string("the link-list options (delimiter, header, nodes, ids) do not apply to a ") +
                                displayName(format) + " file",
                            0);
        parser_ = parserFor(format, options_, inputBytes_);
    }

private:
    const std::string& path_;
    const EdgeListOptions& options_;
    uint64_t inputBytes_;
    std::unique_ptr<FormatParser> parser_;
};

}  // namespace

InputFormat detectFormat(std::string_view head, const std::string& path, std::string& refusal) {
    refusal.clear();
    if (const char* kind = binaryKind(head)) {
        refusal = refusalOf(kind);
        return InputFormat::Detect;
    }
    if (startsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    const std::string_view text = skipSpace(head);
    if (startsWithNoCase(text, "%%MatrixMarket")) return InputFormat::MatrixMarket;
    if (isPajekSection(firstContentLine(head, '%'))) return InputFormat::Pajek;
    if (looksLikeGml(head)) return InputFormat::Gml;
    const InputFormat byName = formatOfExtension(extensionOf(path));
    if (startsWith(text, "{") || startsWith(text, "[")) {
        refusal = refusalOf("JSON");
        return InputFormat::Detect;
    }
    if (startsWith(text, "<")) {
        const std::string root = xmlRoot(text);
        if (root == "graphml" || (root.empty() && byName == InputFormat::GraphMl)) return InputFormat::GraphMl;
        refusal = refusalOf(root == "html" ? "HTML"
                            : root == "gexf" ? "GEXF (XML)"
                            : root.empty() ? "XML"
                                           : ("XML whose root element is <" + root + ">").c_str());
        return InputFormat::Detect;
    }
    return byName == InputFormat::Detect ? InputFormat::LinkList : byName;
}

const char* formatName(InputFormat format) {
    switch (format) {
        case InputFormat::Detect: return "auto";
        case InputFormat::LinkList: return "edgelist";
        case InputFormat::Gml: return "gml";
        case InputFormat::Pajek: return "pajek";
        case InputFormat::GraphMl: return "graphml";
        case InputFormat::MatrixMarket: return "mtx";
    }
    return "auto";
}

bool formatNamed(std::string_view name, InputFormat& format) {
    for (InputFormat f : {InputFormat::Detect, InputFormat::LinkList, InputFormat::Gml, InputFormat::Pajek,
                          InputFormat::GraphMl, InputFormat::MatrixMarket})
        if (name == formatName(f)) {
            format = f;
            return true;
        }
    return false;
}

EdgeList readNetworkFile(const std::string& path, const EdgeListOptions& options) {
    BlockSourceOptions reading;
    const int threads = options.threads > 0 ? options.threads : availableProcessors();
    // Blocks of 1 MiB per parse thread (at most 16 MiB): the link list's parts are parsed
    // one per thread. gzip input is inflated a block ahead of the parse, in blocks of 1 MiB:
    // the parse of one block then keeps pace with the inflating of the next, and the
    // blocks and their copies stay in cache (larger ones took half as long again).
    const bool gzipped = isGzip(rawHead(path));
    reading.blockBytes = std::min<size_t>(size_t{1} << 20, options.maxLineBytes) *
                         static_cast<size_t>(gzipped ? 1 : std::min(threads, 16));
    // A small gzip file needs no whole block (the block source sizes plain files itself).
    struct stat info {};
    const uint64_t packed = path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                                ? static_cast<uint64_t>(info.st_size)
                                : 0;
    const uint64_t textBytes = gzipped && packed > 0 ? gzipTextBytes(path, packed) : 0;
    if (textBytes > 0) reading.blockBytes = std::min<size_t>(reading.blockBytes, std::max<uint64_t>(textBytes + 64, 64 << 10));
    reading.maxLineBytes = options.maxLineBytes + 1;  // a line of exactly the limit is read
    reading.gzip = true;
    reading.stopAtNul = true;
    BlockSource source(reading);
    const OpenStatus opened = path == "-" ? source.openStandardInput() : source.open(path);
    if (opened == OpenStatus::NoMemory) throw std::bad_alloc();
    if (opened == OpenStatus::CannotOpen)
        throw ReadError(source.error() == EISDIR ? std::strerror(EISDIR)
                                                 : std::string("cannot open: ") + std::strerror(source.error()),
                        0);
    FormatChoice choice(path, options, gzipped ? textBytes : source.sizeHint());
    const auto take = [&](const char* begin, const char* end) {
        choice.parserOf(begin, end).take(begin, end);
        return true;
    };
    // A gzip file is inflated on a thread of its own while the runs before are parsed.
    const ReadStatus status = gzipped ? forEachChunkAhead(source, take) : source.forEachChunk(take);
    const uint64_t linesRead = choice.parser() ? choice.parser()->lines() : 0;
    switch (status) {
    case ReadStatus::Done:
        break;
    case ReadStatus::Failed:
        if (source.error() == ENOMEM) throw std::bad_alloc();
        throw ReadError(source.failure(), 0);
    case ReadStatus::LineTooLong:
        throw ReadError("line longer than " + sizeText(options.maxLineBytes), linesRead + 1);
    case ReadStatus::NulByte:
        if (!choice.parser() && options.format == InputFormat::Detect)
            if (const char* kind = binaryKind(rawHead(path))) throw ReadError(refusalOf(kind), 0);
        throw ReadError("NUL byte: not a text file", linesRead + 1);
    }
    if (!choice.parser()) choice.start({});
    return choice.parser()->finish();
}

}  // namespace velquor
