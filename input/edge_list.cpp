// The link-list reader: splits lines into names and numbers the nodes (see the header).
//
// Names are numbered while reading. As long as every name is a canonical non-negative
// integer (digits without a leading zero) the values themselves are kept and numbered by
// one sort at the end; the first other name moves every name seen so far, in order of
// appearance, into a table of texts. A table whose texts all turn out to be integers
// ("007") is numbered by integer value at the end, like the fast path.
#include "input/edge_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "input/block_source.h"

namespace velquor {

namespace {

constexpr int64_t kMaxNodes = std::numeric_limits<int32_t>::max() - 1;

// The UTF-8 byte-order mark some editors put before the text: not part of the first name.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The value of a name made only of decimal digits, or -1 (another name, or 19 or more
// significant digits: such a name is a label). The digit count is checked before each
// step, so the value never passes 10^18 - 1 and cannot overflow.
int64_t integerValue(std::string_view s) {
    if (s.empty()) return -1;
    int64_t value = 0;
    int digits = 0;  // significant digits so far
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        if (digits > 0 || c != '0') ++digits;
        if (digits > 18) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isCanonicalInteger(std::string_view s, int64_t value) { return value >= 0 && (s.size() == 1 || s[0] != '0'); }

// A number for header detection: a whole field that strtod reads.
bool isNumber(std::string_view s) {
    if (s.empty()) return false;
    const std::string text(s);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

struct Fields {
    std::string_view first, second;
    int count = 0;  // 0, 1 or 2 (2: at least two)
};

Fields splitOnBlanks(std::string_view line) {
    Fields f;
    size_t at = 0;
    std::string_view* slots[2] = {&f.first, &f.second};
    while (f.count < 2) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size()) break;
        const size_t from = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        *slots[f.count++] = line.substr(from, at - from);
    }
    return f;
}

Fields splitOn(std::string_view line, char delimiter) {
    Fields f;
    const size_t cut = line.find(delimiter);
    f.first = trimBlanks(line.substr(0, cut));
    f.count = 1;
    if (cut == std::string_view::npos) return f;
    std::string_view rest = line.substr(cut + 1);
    f.second = trimBlanks(rest.substr(0, rest.find(delimiter)));
    f.count = 2;
    return f;
}

// Numbers the names of the links and collects the pairs.
class NodeNumbering {
public:
    // Adds the link a -> b; the node numbers are provisional until finish().
    void addLink(std::string_view a, std::string_view b) {
        if (!textual_) {
            const int64_t va = integerValue(a), vb = integerValue(b);
            if (isCanonicalInteger(a, va) && isCanonicalInteger(b, vb)) {
                raw_.push_back(va);
                raw_.push_back(vb);
                return;
            }
            moveToTexts();
        }
        raw_.push_back(textIndex(a));
        raw_.push_back(textIndex(b));
    }

    // Final numbering into `out` (nodes, names, pairs).
    void finish(EdgeList& out) {
        if (textual_ && !allIntegers_) return finishLabels(out);
        std::vector<int64_t> values = textual_ ? integerValuesOfTexts() : std::vector<int64_t>();
        if (textual_)
            for (int64_t& x : raw_) x = values[static_cast<size_t>(x)];
        out.ids = numberByValue(raw_);
        out.nodeCount = static_cast<int32_t>(out.ids.size());
        takePairs(out);
    }

private:
    void moveToTexts() {
        textual_ = true;
        std::vector<int64_t> values = std::move(raw_);
        raw_.clear();
        raw_.reserve(values.size());
        for (int64_t v : values) raw_.push_back(textIndex(std::to_string(v)));
    }

    int64_t textIndex(std::string_view name) {
        auto [it, inserted] = index_.try_emplace(std::string(name), static_cast<int64_t>(texts_.size()));
        if (inserted) {
            texts_.push_back(&it->first);
            if (allIntegers_ && integerValue(name) < 0) allIntegers_ = false;
        }
        return it->second;
    }

    std::vector<int64_t> integerValuesOfTexts() const {
        std::vector<int64_t> values;
        values.reserve(texts_.size());
        for (const std::string* t : texts_) values.push_back(integerValue(*t));
        return values;
    }

    void finishLabels(EdgeList& out) {
        checkNodeCount(static_cast<int64_t>(texts_.size()));
        out.labelled = true;
        out.labels.reserve(texts_.size());
        for (const std::string* t : texts_) out.labels.push_back(*t);
        out.nodeCount = static_cast<int32_t>(texts_.size());
        takePairs(out);
    }

    // Replaces every value by its rank among the distinct values, which it returns in
    // increasing order. Ids up to a few times the link count (the common case) are ranked
    // through a table indexed by the id, larger ones by sorting.
    static std::vector<int64_t> numberByValue(std::vector<int64_t>& values) {
        int64_t largest = -1;
        for (int64_t x : values) largest = std::max(largest, x);
        if (largest >= static_cast<int64_t>(4 * values.size() + 1024) || largest > kMaxNodes) return numberBySorting(values);
        std::vector<int32_t> rank(static_cast<size_t>(largest + 1), -1);
        for (int64_t x : values) rank[static_cast<size_t>(x)] = 0;
        std::vector<int64_t> ids;
        for (int64_t id = 0; id <= largest; ++id)
            if (rank[static_cast<size_t>(id)] == 0) {
                rank[static_cast<size_t>(id)] = static_cast<int32_t>(ids.size());
                ids.push_back(id);
            }
        for (int64_t& x : values) x = rank[static_cast<size_t>(x)];
        return ids;
    }

    static std::vector<int64_t> numberBySorting(std::vector<int64_t>& values) {
        std::vector<int64_t> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        checkNodeCount(static_cast<int64_t>(sorted.size()));
        for (int64_t& x : values) x = std::lower_bound(sorted.begin(), sorted.end(), x) - sorted.begin();
        return sorted;
    }

    static void checkNodeCount(int64_t n) {
        if (n > kMaxNodes) throw ReadError("more than " + std::to_string(kMaxNodes) + " nodes", 0);
    }

    void takePairs(EdgeList& out) {
        out.pairs.reserve(raw_.size());
        for (int64_t x : raw_) out.pairs.push_back(static_cast<int32_t>(x));
        std::vector<int64_t>().swap(raw_);
    }

    bool textual_ = false;
    bool allIntegers_ = true;
    std::vector<int64_t> raw_;
    std::unordered_map<std::string, int64_t> index_;
    std::vector<const std::string*> texts_;  // keys of index_ in order of first appearance
};

// The line-by-line state of one read.
class EdgeListParser {
public:
    explicit EdgeListParser(const EdgeListOptions& options) : options_(options) {}

    void addLine(std::string_view line) {
        ++lineNumber_;
        if (lineNumber_ == 1 && line.substr(0, 3) == kByteOrderMark) line.remove_prefix(3);
        if (std::memchr(line.data(), '\0', line.size()) != nullptr) fail("NUL byte: not a text file");
        const std::string_view content = trimBlanks(line);
        if (content.empty() || content[0] == '#' || content[0] == '%') return;
        if (pending_.has) return decideHeader(content);
        if (!started_) return startWith(content);
        addLink(content, lineNumber_);
    }

    uint64_t lines() const { return lineNumber_; }  // lines taken so far

    EdgeList finish() {
        if (pending_.has) addLink(pending_.text, pending_.line);
        if (out_.dataLines == 0) fail0(started_ ? "no links (only a header line)" : "no links");
        if (options_.declaredNodes >= 0) {
            out_.nodeCount = static_cast<int32_t>(options_.declaredNodes);
            out_.pairs = std::move(declaredPairs_);
        } else {
            numbering_.finish(out_);
        }
        out_.selfLinks = dropSelfLinks(out_.pairs);
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw ReadError(message, lineNumber_); }
    [[noreturn]] static void fail0(const std::string& message) { throw ReadError(message, 0); }

    void startWith(std::string_view content) {
        started_ = true;
        if (options_.delimiter == 0) delimiter_ = content.find(',') != std::string_view::npos ? ',' : ' ';
        else delimiter_ = options_.delimiter;
        if (options_.header == HeaderMode::Present) return;
        const Fields f = split(content);
        if (options_.header == HeaderMode::Detect && f.count == 2 && !isNumber(f.first) && !isNumber(f.second)) {
            pending_ = {true, std::string(content), lineNumber_};
            return;
        }
        addLink(content, lineNumber_);
    }

    // The line after a possible header: the header stays skipped when this line's two
    // fields are numbers, and is read as a link otherwise.
    void decideHeader(std::string_view content) {
        pending_.has = false;
        const Fields f = split(content);
        if (!(f.count == 2 && isNumber(f.first) && isNumber(f.second))) addLink(pending_.text, pending_.line);
        addLink(content, lineNumber_);
    }

    Fields split(std::string_view content) const {
        return delimiter_ == ' ' ? splitOnBlanks(content) : splitOn(content, delimiter_);
    }

    void addLink(std::string_view content, uint64_t line) {
        const Fields f = split(content);
        if (f.count < 2) throw ReadError("expected two node names, found one", line);
        if (f.first.empty() || f.second.empty()) throw ReadError("empty node name", line);
        ++out_.dataLines;
        if (options_.declaredNodes >= 0) {
            declaredPairs_.push_back(declaredNode(f.first, line));
            declaredPairs_.push_back(declaredNode(f.second, line));
            return;
        }
        numbering_.addLink(f.first, f.second);
    }

    int32_t declaredNode(std::string_view name, uint64_t line) const {
        const int64_t value = integerValue(name);
        if (value < 0)
            throw ReadError("node '" + std::string(name) + "' is not a non-negative integer (--nodes needs integer ids)",
                            line);
        if (value >= options_.declaredNodes)
            throw ReadError("node " + std::string(name) + " is not below the declared node count " +
                                std::to_string(options_.declaredNodes),
                            line);
        return static_cast<int32_t>(value);
    }

    struct Pending {
        bool has = false;
        std::string text;
        uint64_t line = 0;
    };

    EdgeListOptions options_;
    uint64_t lineNumber_ = 0;
    bool started_ = false;
    char delimiter_ = ' ';
    Pending pending_;
    NodeNumbering numbering_;
    std::vector<int32_t> declaredPairs_;
    EdgeList out_;
};

// Hands the lines of a run of whole lines to the parser. A CR that ends the run's last
// line when no line feed follows it (the input's end) is dropped, as a CR LF line end is.
void walkLines(const char* p, const char* end, EdgeListParser& parser) {
    while (p < end) {
        std::string_view line = nextLine(p, end, p);
        if (p == end && end[-1] != '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        parser.addLine(line);
    }
}

std::string sizeText(size_t bytes) {
    return bytes % (size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

void checkOptions(const EdgeListOptions& options) {
    if (options.declaredNodes > kMaxNodes)
        throw ReadError("declared node count above " + std::to_string(kMaxNodes), 0);
}

}  // namespace

std::string EdgeList::nodeName(int32_t v) const {
    if (labelled) return labels[static_cast<size_t>(v)];
    return std::to_string(ids.empty() ? int64_t{v} : ids[static_cast<size_t>(v)]);
}

uint64_t dropSelfLinks(std::vector<int32_t>& pairs) {
    size_t kept = 0;
    for (size_t x = 0; x + 1 < pairs.size(); x += 2)
        if (pairs[x] != pairs[x + 1]) {
            pairs[kept++] = pairs[x];
            pairs[kept++] = pairs[x + 1];
        }
    const uint64_t dropped = (pairs.size() - kept) / 2;
    pairs.resize(kept);
    return dropped;
}

EdgeList readEdgeList(const std::string& path, const EdgeListOptions& options) {
    checkOptions(options);
    BlockSourceOptions reading;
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
    EdgeListParser parser(options);
    const ReadStatus status = source.forEachChunk([&](const char* begin, const char* end) {
        walkLines(begin, end, parser);
        return true;
    });
    switch (status) {
    case ReadStatus::Done:
        break;
    case ReadStatus::Failed:
        if (source.error() == ENOMEM) throw std::bad_alloc();
        throw ReadError(source.failure(), 0);
    case ReadStatus::LineTooLong:
        throw ReadError("line longer than " + sizeText(options.maxLineBytes), parser.lines() + 1);
    case ReadStatus::NulByte:
        throw ReadError("NUL byte: not a text file", parser.lines() + 1);
    }
    return parser.finish();
}

EdgeList parseEdgeList(const std::string& text, const EdgeListOptions& options) {
    checkOptions(options);
    EdgeListParser parser(options);
    walkLines(text.data(), text.data() + text.size(), parser);
    return parser.finish();
}

}  // namespace velquor
