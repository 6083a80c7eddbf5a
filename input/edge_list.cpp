// The link-list reader: splits lines into names and numbers the nodes (see the header).
//
// Names are numbered while reading. As long as every name is a canonical non-negative
// integer (digits without a leading zero) that fits 31 bits, the values themselves are
// kept in the 32-bit pairs and numbered in place at the end; the first other name moves
// every name seen so far, in order of appearance, into a table of texts, and the pairs
// then hold text numbers. A table whose texts all turn out to be integers ("007") is
// numbered by integer value at the end, like the values.
#include "input/edge_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/huge_pages.h"
#include "core/threads.h"
#include "input/block_source.h"
#include "input/format_parser.h"
#include "input/network_file.h"

namespace velquor {

namespace {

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

// The value of a canonical integer name (no leading zero) that fits 31 bits, else -1.
int64_t smallCanonicalValue(std::string_view s) {
    if (s.empty() || s.size() > 10 || (s[0] == '0' && s.size() > 1)) return -1;
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value <= INT32_MAX ? value : -1;
}

// A number for header detection: a whole field that strtod reads.
bool isNumber(std::string_view s) {
    if (s.empty()) return false;
    const std::string text(s);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

std::string lowerCase(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The first two names of a header that names the columns.
bool areColumnWords(std::string_view first, std::string_view second) {
    static const char* const sources[] = {"source", "src", "from", "node1", "u"};
    static const char* const targets[] = {"target", "dst", "to", "node2", "v"};
    const std::string a = lowerCase(first), b = lowerCase(second);
    for (size_t x = 0; x < 5; ++x)
        if (a == sources[x] && b == targets[x]) return true;
    return false;
}

struct Fields {
    std::string_view first, second;
    int count = 0;  // 0, 1 or 2 (2: at least two)
};

// Cuts the first two fields of a line, unquoting quoted ones. A quoted field with doubled
// quotes is unquoted into a scratch text of the splitter, which the views then point to
// until the next line. Throws ReadError (without the line: the caller adds it) on a quote
// left open or text after a closing quote.
class FieldSplitter {
public:
    explicit FieldSplitter(char delimiter) : delimiter_(delimiter) {}
    char delimiter() const { return delimiter_; }

    Fields split(std::string_view line, uint64_t lineNumber) {
        Fields f;
        size_t at = 0;
        std::string_view* slots[2] = {&f.first, &f.second};
        while (f.count < 2) {
            if (delimiter_ == ' ') {
                while (at < line.size() && isBlank(line[at])) ++at;
                if (at == line.size()) break;
            } else if (f.count > 0) {
                if (at >= line.size()) break;  // no delimiter after the last field
                ++at;                          // past the delimiter
            }
            *slots[f.count] = field(line, at, f.count, lineNumber);
            ++f.count;
        }
        return f;
    }

private:
    // The field at `at`, `at` left on the delimiter after it (or the line's end).
    std::string_view field(std::string_view line, size_t& at, int slot, uint64_t lineNumber) {
        if (delimiter_ != ' ')
            while (at < line.size() && isBlank(line[at]) && line[at] != delimiter_) ++at;
        if (at < line.size() && line[at] == '"') return quoted(line, at, slot, lineNumber);
        const size_t from = at;
        if (delimiter_ == ' ') {
            while (at < line.size() && !isBlank(line[at])) ++at;
            return line.substr(from, at - from);
        }
        const size_t cut = line.find(delimiter_, from);
        at = cut == std::string_view::npos ? line.size() : cut;
        return trimBlanks(line.substr(from, at - from));
    }

    std::string_view quoted(std::string_view line, size_t& at, int slot, uint64_t lineNumber) {
        const size_t open = at++;
        size_t close = line.find('"', at);
        std::string_view name;
        if (close != std::string_view::npos && (close + 1 >= line.size() || line[close + 1] != '"')) {
            name = line.substr(at, close - at);  // no doubled quote: the view itself
        } else {
            std::string& text = scratch_[slot];
            text.clear();
            for (;;) {
                if (close == std::string_view::npos)
                    throw ReadError("quoted name not closed on its line (opened at column " +
                                        std::to_string(open + 1) + ")",
                                    lineNumber);
                text.append(line.substr(at, close - at));
                if (close + 1 < line.size() && line[close + 1] == '"') {
                    text.push_back('"');
                    at = close + 2;
                    close = line.find('"', at);
                    continue;
                }
                break;
            }
            name = text;
        }
        at = close + 1;
        while (at < line.size() && isBlank(line[at]) && line[at] != delimiter_) ++at;
        if (at < line.size() && line[at] != delimiter_ && !(delimiter_ == ' ' && isBlank(line[at])))
            throw ReadError("text after the closing quote of a name (column " + std::to_string(at + 1) + ")",
                            lineNumber);
        return name;
    }

    char delimiter_;
    std::string scratch_[2];
};

// The fast path of one part of a block: lines of two canonical integer names of at most
// nine digits (no leading zero, so every such name is the node it names) and whatever the
// line-by-line rules ignore (blank and comment lines, further fields). It stops at the
// first other line, which the line-by-line rules then take.
class FastPart {
public:
    // Parses whole lines from begin up to end into pairs(); stop() is where it stopped
    // (end, or the start of the first line it does not take). `declared`: the names must
    // be below it (-1: any). Throws std::bad_alloc.
    void parse(const char* begin, const char* end, char delimiter, int64_t declared) {
        pairs_.clear();
        lines_ = links_ = selfLinks_ = 0;
        const char* p = begin;
        while (p < end) {
            const char* next = delimiter == ' ' ? line<' '>(p, end, declared) : line<0>(p, end, declared, delimiter);
            if (!next) break;
            ++lines_;
            p = next;
        }
        stop_ = p;
    }

    const std::vector<int32_t>& pairs() const { return pairs_; }
    const char* stop() const { return stop_; }
    uint64_t lines() const { return lines_; }
    uint64_t links() const { return links_; }
    uint64_t selfLinks() const { return selfLinks_; }

private:
    static bool blank(char c) { return c == ' ' || c == '\t'; }

    // A name at p: up to nine digits without a leading zero.
    static bool name(const char*& p, const char* end, int32_t& value) {
        const char* from = p;
        uint32_t v = 0;
        while (p < end && *p >= '0' && *p <= '9' && p - from < 10) v = v * 10 + static_cast<uint32_t>(*p++ - '0');
        const ptrdiff_t digits = p - from;
        if (digits == 0 || digits > 9 || (digits > 1 && *from == '0')) return false;
        value = static_cast<int32_t>(v);
        return true;
    }

    // Whether p is at the line's end: the input's end, a line feed, or a CR before either.
    static bool atLineEnd(const char* p, const char* end) {
        return p == end || *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] == '\n'));
    }

    // The start of the next line once the rest of this one from p (ignored, but holding
    // no NUL byte) is passed, or nullptr.
    static const char* pastLine(const char* p, const char* end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf : end;
        if (std::memchr(p, '\0', static_cast<size_t>(stop - p)) != nullptr) return nullptr;
        return lf ? lf + 1 : end;
    }

    // The line at p: the start of the next line, or nullptr when the line is not for the
    // fast path. kWhite: names apart by blanks (else by `delimiter`, blanks around it).
    template <char kWhite>
    const char* line(const char* p, const char* end, int64_t declared, char delimiter = ' ') {
        while (p < end && blank(*p)) ++p;
        if (atLineEnd(p, end) || *p == '#' || *p == '%') return pastLine(p, end);
        int32_t a = 0, b = 0;
        if (!name(p, end, a)) return nullptr;
        if (kWhite == ' ') {
            if (p == end || !blank(*p)) return nullptr;
            while (p < end && blank(*p)) ++p;
            if (!name(p, end, b) || !(atLineEnd(p, end) || blank(*p))) return nullptr;
        } else {
            const char other = delimiter == '\t' ? ' ' : '\t';  // the blank that is not the delimiter
            while (p < end && (*p == ' ' || *p == other)) ++p;
            if (p == end || *p != delimiter) return nullptr;
            ++p;
            while (p < end && (*p == ' ' || *p == other)) ++p;
            if (!name(p, end, b)) return nullptr;
            while (p < end && (*p == ' ' || *p == other)) ++p;
            if (!(atLineEnd(p, end) || *p == delimiter)) return nullptr;
        }
        if (declared >= 0 && (a >= declared || b >= declared)) return nullptr;
        const char* next = pastLine(p, end);
        if (!next) return nullptr;
        pairs_.push_back(a);
        pairs_.push_back(b);
        ++links_;
        selfLinks_ += a == b;
        return next;
    }

    std::vector<int32_t> pairs_;
    const char* stop_ = nullptr;
    uint64_t lines_ = 0, links_ = 0, selfLinks_ = 0;
};

// Numbers the names of the links and collects the pairs, 32 bits each.
class NodeNumbering {
public:
    NodeNumbering(IdMode mode, int threads)
        : mode_(mode), threads_(threads > 0 ? threads : availableProcessors()), textual_(mode == IdMode::Label) {}

    // Adds the link a -> b on `line`; the node numbers are provisional until finish().
    void addLink(std::string_view a, std::string_view b, uint64_t line) {
        if (!textual_) {
            const int64_t va = smallCanonicalValue(a), vb = smallCanonicalValue(b);
            if (va >= 0 && vb >= 0) {
                pairs_.push_back(static_cast<int32_t>(va));
                pairs_.push_back(static_cast<int32_t>(vb));
                return;
            }
            moveToTexts();
        }
        pairs_.push_back(textNumber(a, line));
        pairs_.push_back(textNumber(b, line));
    }

    // Whether names are still kept as their values (the fast path's form).
    bool byValue() const { return !textual_; }
    // Appends canonical integer names parsed elsewhere (while byValue()).
    void addValues(const std::vector<int32_t>& values) { pairs_.insert(pairs_.end(), values.begin(), values.end()); }
    void reserve(size_t values) { reserveLarge(pairs_, values); }

    // Final numbering into `out` (nodes, names, pairs).
    void finish(EdgeList& out) {
        if (!textual_) {
            out.ids = numberValues(pairs_, threads_);
        } else if (mode_ == IdMode::Label || nonIntegers_ > 0) {
            finishLabels(out);
        } else {
            out.ids = numberTextsByValue();
        }
        out.nodeCount = out.labelled ? static_cast<int32_t>(out.labels.size()) : static_cast<int32_t>(out.ids.size());
        out.pairs = std::move(pairs_);
    }

private:
    void moveToTexts() {
        textual_ = true;
        for (int32_t& x : pairs_) x = textNumber(std::to_string(x), 0);
    }

    int32_t textNumber(std::string_view name, uint64_t line) {
        const int32_t before = texts_.size();
        const int32_t number = texts_.number(name);
        if (number == before && mode_ != IdMode::Label && integerValue(name) < 0) {
            if (mode_ == IdMode::Integer)
                throw ReadError("node '" + std::string(name) + "' is not a non-negative integer (--ids integer)", line);
            if (nonIntegers_++ == 0) {
                firstNonInteger_ = std::string(name);
                firstNonIntegerLine_ = line;
            }
        }
        return number;
    }

    void finishLabels(EdgeList& out) {
        const int32_t n = texts_.size();
        out.labelled = true;
        out.labels = texts_.take();
        if (mode_ == IdMode::Label || static_cast<int32_t>(nonIntegers_) == n) return;
        out.notes.push_back("node names read as labels: " + countText(nonIntegers_) + " of " + countText(n) +
                            " names are not non-negative integers, the first '" + firstNonInteger_ + "' on line " +
                            std::to_string(firstNonIntegerLine_) + " (--ids integer refuses them, --ids label " +
                            "takes every name as a label)");
    }

    // The texts are all integers: nodes by increasing value, equal values one node.
    std::vector<int64_t> numberTextsByValue() {
        const std::vector<std::string> texts = texts_.take();
        std::vector<int64_t> values(texts.size());
        for (size_t t = 0; t < texts.size(); ++t) values[t] = integerValue(texts[t]);
        std::vector<int64_t> ids = values;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::vector<int32_t> rank(texts.size());
        for (size_t t = 0; t < texts.size(); ++t)
            rank[t] = static_cast<int32_t>(std::lower_bound(ids.begin(), ids.end(), values[t]) - ids.begin());
        for (int32_t& x : pairs_) x = rank[static_cast<size_t>(x)];
        return ids;
    }

    // Replaces every value by its rank among the distinct values, which it returns in
    // increasing order, on `threads` threads. Values up to 32 times the pair count (the
    // common case) are ranked through per-thread bitmaps of the values present, folded into
    // one, and a rank per value when the values are fewer than the pairs (else a rank per
    // 64 values and a bit count); larger ones by sorting a copy.
    static std::vector<int64_t> numberValues(std::vector<int32_t>& values, int threads) {
        const size_t slices = values.size() < (size_t{1} << 20) ? 1 : static_cast<size_t>(threads);
        const auto sliceOf = [&](size_t x) {
            return std::make_pair(values.data() + values.size() * x / slices, values.data() + values.size() * (x + 1) / slices);
        };
        std::vector<int32_t> largestOf(slices, -1);
        forSlices(slices, threads, [&](size_t x) {
            const auto [from, to] = sliceOf(x);
            int32_t largest = -1;
            for (const int32_t* v = from; v < to; ++v) largest = std::max(largest, *v);
            largestOf[x] = largest;
        });
        const int32_t largest = *std::max_element(largestOf.begin(), largestOf.end());
        if (static_cast<uint64_t>(largest) >= 32 * values.size() + (uint64_t{1} << 20)) return numberBySorting(values);
        const size_t words = static_cast<size_t>(largest) / 64 + 1;
        std::vector<std::vector<uint64_t>> present(slices);
        forSlices(slices, threads, [&](size_t x) {
            present[x].assign(words, 0);
            const auto [from, to] = sliceOf(x);
            uint64_t* bits = present[x].data();
            for (const int32_t* v = from; v < to; ++v) bits[static_cast<size_t>(*v) >> 6] |= uint64_t{1} << (*v & 63);
        });
        for (size_t x = 1; x < slices; ++x) {
            for (size_t w = 0; w < words; ++w) present[0][w] |= present[x][w];
            std::vector<uint64_t>().swap(present[x]);
        }
        const std::vector<uint64_t>& bits = present[0];
        if (everyValueBelow(bits, largest)) {  // the values are 0 .. largest: each is its rank
            std::vector<int64_t> ids(static_cast<size_t>(largest) + 1);
            for (size_t v = 0; v < ids.size(); ++v) ids[v] = static_cast<int64_t>(v);
            return ids;
        }
        std::vector<int64_t> ids;
        std::vector<int32_t> before(words);  // present values below each word
        for (size_t w = 0; w < words; ++w) {
            before[w] = static_cast<int32_t>(ids.size());
            for (uint64_t b = bits[w]; b != 0; b &= b - 1)
                ids.push_back(static_cast<int64_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(b))));
        }
        if (static_cast<int64_t>(ids.size()) > kMaxReadNodes)
            throw ReadError("more than " + std::to_string(kMaxReadNodes) + " nodes", 0);
        if (static_cast<size_t>(largest) < values.size()) {
            std::vector<int32_t> rank(static_cast<size_t>(largest) + 1);
            for (size_t r = 0; r < ids.size(); ++r) rank[static_cast<size_t>(ids[r])] = static_cast<int32_t>(r);
            forSlices(slices, threads, [&](size_t x) {
                const auto [from, to] = sliceOf(x);
                for (int32_t* v = from; v < to; ++v) *v = rank[static_cast<size_t>(*v)];
            });
        } else {
            forSlices(slices, threads, [&](size_t x) {
                const auto [from, to] = sliceOf(x);
                for (int32_t* v = from; v < to; ++v) {
                    const size_t w = static_cast<size_t>(*v) >> 6;
                    *v = before[w] + __builtin_popcountll(bits[w] & ((uint64_t{1} << (*v & 63)) - 1));
                }
            });
        }
        return ids;
    }

    // Whether every value 0 .. largest is present in `bits`.
    static bool everyValueBelow(const std::vector<uint64_t>& bits, int32_t largest) {
        const size_t full = static_cast<size_t>(largest + 1) / 64;
        for (size_t w = 0; w < full; ++w)
            if (bits[w] != ~uint64_t{0}) return false;
        const int rest = (largest + 1) % 64;
        return rest == 0 || bits[full] == (uint64_t{1} << rest) - 1;
    }

    template <class Body>
    static void forSlices(size_t slices, int threads, Body&& body) {
        if (slices == 1) return body(0);
        runTasks(static_cast<int>(slices), threads, [&](int task, int) { body(static_cast<size_t>(task)); });
    }

    static std::vector<int64_t> numberBySorting(std::vector<int32_t>& values) {
        std::vector<int32_t> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (int32_t& x : values) x = static_cast<int32_t>(std::lower_bound(sorted.begin(), sorted.end(), x) - sorted.begin());
        return std::vector<int64_t>(sorted.begin(), sorted.end());
    }

    IdMode mode_;
    int threads_;
    bool textual_;
    std::vector<int32_t> pairs_;
    LabelTable texts_;
    uint64_t nonIntegers_ = 0;  // texts that are not integers
    std::string firstNonInteger_;
    uint64_t firstNonIntegerLine_ = 0;
};

// The line-by-line state of one read.
class LinkListParser : public FormatParser {
public:
    LinkListParser(const EdgeListOptions& options, uint64_t inputBytes)
        : options_(options), inputBytes_(inputBytes), numbering_(options.ids, options.threads) {}

    void take(const char* p, const char* end) override {
        while (p < end && !fastReady()) takeLine(p, end);
        if (p < end) takeFast(p, end);
    }

    uint64_t lines() const override { return lineNumber_; }

    EdgeList finish() override {
        if (pending_.has) {
            ambiguousHeader();
            addLink(pending_.text, pending_.line);
        }
        if (out_.dataLines == 0) fail0(started_ ? "no links (only a header line)" : "no links");
        if (options_.declaredNodes >= 0) {
            out_.nodeCount = static_cast<int32_t>(options_.declaredNodes);
            out_.pairs = std::move(declaredPairs_);
        } else {
            numbering_.finish(out_);
        }
        // Links all of the fast path and none a self-link: no pass to drop them.
        if (fastLinks_ < out_.dataLines || fastSelfLinks_ > 0) out_.selfLinks = dropSelfLinks(out_.pairs);
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw ReadError(message, lineNumber_); }
    [[noreturn]] static void fail0(const std::string& message) { throw ReadError(message, 0); }

    // Takes the line at p by the line-by-line rules; p moves to the next. A CR that ends
    // the run's last line when no line feed follows it (the input's end) is dropped, as a
    // CR LF line end is.
    void takeLine(const char*& p, const char* end) {
        std::string_view line = nextLine(p, end, p);
        if (p == end && end[-1] != '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        addLine(line);
    }

    // Whether the lines from here may go to the fast path: the first data line and the
    // header are settled, names are still integers by value, the delimiter is no digit.
    bool fastReady() const {
        const char d = splitter_.delimiter();
        return started_ && !pending_.has && options_.ids != IdMode::Label &&
               (options_.declaredNodes >= 0 || numbering_.byValue()) && !(d >= '0' && d <= '9') && d != '"';
    }

    // The run from p on all threads, one part each, the parts taken in file order; from
    // the first line a part does not take, the rest of the run goes line by line.
    void takeFast(const char* p, const char* end) {
        const int threads = options_.threads > 0 ? options_.threads : availableProcessors();
        const size_t parts = cutAtLineEnds(p, end, static_cast<size_t>(threads), options_.partBytes, bounds_);
        if (fast_.size() < parts) fast_.resize(parts);
        const char delimiter = splitter_.delimiter();
        const int64_t declared = options_.declaredNodes;
        if (parts == 1) fast_[0].parse(p, end, delimiter, declared);
        else
            runTasks(static_cast<int>(parts), threads, [&](int task, int) {
                fast_[static_cast<size_t>(task)].parse(bounds_[static_cast<size_t>(task)],
                                                       bounds_[static_cast<size_t>(task) + 1], delimiter, declared);
            });
        if (!reserved_) reserve(static_cast<uint64_t>(end - p), parts);
        for (size_t x = 0; x < parts; ++x) {
            const FastPart& part = fast_[x];
            if (declared >= 0) declaredPairs_.insert(declaredPairs_.end(), part.pairs().begin(), part.pairs().end());
            else numbering_.addValues(part.pairs());
            lineNumber_ += part.lines();
            out_.dataLines += part.links();
            fastLinks_ += part.links();
            fastSelfLinks_ += part.selfLinks();
            if (part.stop() != bounds_[x + 1]) {
                for (const char* q = part.stop(); q < end;) takeLine(q, end);
                return;
            }
        }
    }

    // The pair list reserved once, for the input's size at the bytes per link of the first
    // fast run (a tenth more): the list then grows in place instead of by copies. Pages
    // reserved and never written cost no memory.
    void reserve(uint64_t runBytes, size_t parts) {
        reserved_ = true;
        uint64_t links = 0;
        for (size_t x = 0; x < parts; ++x) links += fast_[x].links();
        if (inputBytes_ == 0 || links == 0 || runBytes == 0) return;
        const double estimate = static_cast<double>(inputBytes_) / static_cast<double>(runBytes) * static_cast<double>(links) * 1.1 + 1024;
        const size_t values = static_cast<size_t>(std::min(estimate, 2.0 * INT32_MAX)) * 2;
        if (options_.declaredNodes >= 0) reserveLarge(declaredPairs_, values);
        else numbering_.reserve(values);
    }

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

    void startWith(std::string_view content) {
        started_ = true;
        if (options_.delimiter == 0) splitter_ = FieldSplitter(content.find(',') != std::string_view::npos ? ',' : ' ');
        else splitter_ = FieldSplitter(options_.delimiter);
        if (options_.header == HeaderMode::Present) return;
        const Fields f = splitter_.split(content, lineNumber_);
        if (options_.header == HeaderMode::Detect && f.count == 2) {
            if (areColumnWords(f.first, f.second)) {
                note("line " + std::to_string(lineNumber_) + " read as a header: its names '" + std::string(f.first) +
                     "' and '" + std::string(f.second) + "' are column words (--no-header reads it as a link)");
                return;
            }
            if (!isNumber(f.first) && !isNumber(f.second)) {
                pending_ = {true, std::string(content), lineNumber_, std::string(f.first), std::string(f.second)};
                return;
            }
        }
        addLink(content, lineNumber_);
    }

    // The line after a possible header: the header stays skipped when this line's two
    // fields are numbers, and is read as a link otherwise.
    void decideHeader(std::string_view content) {
        pending_.has = false;
        const Fields f = splitter_.split(content, lineNumber_);
        if (f.count == 2 && isNumber(f.first) && isNumber(f.second)) {
            note("line " + std::to_string(pending_.line) + " read as a header: its names are not numbers and the " +
                 "next line's are (--no-header reads it as a link)");
        } else {
            ambiguousHeader();
            addLink(pending_.text, pending_.line);
        }
        addLink(content, lineNumber_);
    }

    void ambiguousHeader() {
        note("line " + std::to_string(pending_.line) + " ('" + pending_.first + "', '" + pending_.second +
             "') read as a link; if it names the columns, --header skips it");
    }

    void note(std::string text) {
        out_.notes.push_back(std::move(text));
    }

    void addLink(std::string_view content, uint64_t line) {
        const Fields f = splitter_.split(content, line);
        if (f.count < 2) throw ReadError("expected two node names, found one", line);
        if (f.first.empty() || f.second.empty()) throw ReadError("empty node name", line);
        ++out_.dataLines;
        if (options_.declaredNodes >= 0) {
            declaredPairs_.push_back(declaredNode(f.first, line));
            declaredPairs_.push_back(declaredNode(f.second, line));
            return;
        }
        numbering_.addLink(f.first, f.second, line);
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
        std::string first, second;
    };

    EdgeListOptions options_;
    uint64_t inputBytes_;
    bool reserved_ = false;
    uint64_t fastLinks_ = 0, fastSelfLinks_ = 0;  // links the fast path took, and self-links among them
    uint64_t lineNumber_ = 0;
    bool started_ = false;
    FieldSplitter splitter_{' '};
    Pending pending_;
    std::vector<FastPart> fast_;
    std::vector<const char*> bounds_;
    NodeNumbering numbering_;
    std::vector<int32_t> declaredPairs_;
    EdgeList out_;
};

}  // namespace

std::unique_ptr<FormatParser> makeLinkListParser(const EdgeListOptions& options, uint64_t inputBytes) {
    if (options.declaredNodes > kMaxReadNodes)
        throw ReadError("declared node count above " + std::to_string(kMaxReadNodes), 0);
    return std::make_unique<LinkListParser>(options, inputBytes);
}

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
    EdgeListOptions linkList = options;
    linkList.format = InputFormat::LinkList;
    return readNetworkFile(path, linkList);
}

EdgeList parseEdgeList(const std::string& text, const EdgeListOptions& options) {
    const std::unique_ptr<FormatParser> parser = makeLinkListParser(options, text.size());
    parser->take(text.data(), text.data() + text.size());
    return parser->finish();
}

}  // namespace velquor
