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
    // `markBits`: the names are marked in seen() while they are below it (0: not marked).
    // `out` has room for two values a line (room()).
    void parse(const char* begin, const char* end, char delimiter, int64_t declared, uint64_t markBits, int32_t* out) {
        if (markBits == 0) track_ = false;
        markBits_ = markBits;
        first_ = out_ = out;
        lines_ = selfLinks_ = 0;
        largest_ = -1;
        // A run that ends with a line feed needs no bound checks inside a line: every scan
        // stops at that line feed at the latest.
        const bool bounded = !(end > begin && end[-1] == '\n');
        if (delimiter == ' ') stop_ = bounded ? run<' ', true>(begin, end, declared, ' ') : run<' ', false>(begin, end, declared, ' ');
        else stop_ = bounded ? run<0, true>(begin, end, declared, delimiter) : run<0, false>(begin, end, declared, delimiter);
    }

    // The most values the lines of begin .. end can give: two a line.
    static size_t room(const char* begin, const char* end) { return 2 * linesIn(begin, end); }

    const int32_t* pairs() const { return first_; }
    size_t values() const { return static_cast<size_t>(out_ - first_); }
    const char* stop() const { return stop_; }
    uint64_t lines() const { return lines_; }
    uint64_t links() const { return values() / 2; }
    uint64_t selfLinks() const { return selfLinks_; }
    int32_t largest() const { return largest_; }  // the largest name, -1 when none
    // The names parsed by this part in every run so far, a bit each (when seenAll()).
    const std::vector<uint64_t>& seen() const { return seen_; }
    bool seenAll() const { return track_; }
    // Stops marking the names: the marks of a run whose pairs are not taken would name
    // nodes that no link holds.
    void dropMarks() {
        track_ = false;
        std::vector<uint64_t>().swap(seen_);
    }

private:
    static bool blank(char c) { return c == ' ' || c == '\t'; }

    // A name at p: up to nine digits without a leading zero.
    template <bool kBounded>
    static bool name(const char*& p, const char* end, uint32_t& value) {
        const char* from = p;
        uint32_t v = 0;
        while ((!kBounded || p < end) && static_cast<unsigned char>(*p - '0') < 10) {
            if (p - from == 9) return false;
            v = v * 10 + static_cast<uint32_t>(*p++ - '0');
        }
        value = v;
        return p > from && (*from != '0' || p - from == 1);
    }

    // Whether p is at the line's end: the input's end, a line feed, or a CR before either.
    template <bool kBounded>
    static bool atLineEnd(const char* p, const char* end) {
        return (kBounded && p == end) || *p == '\n' || (*p == '\r' && ((kBounded && p + 1 == end) || p[1] == '\n'));
    }

    // The start of the next line once the rest of this one from p (ignored, but holding
    // no NUL byte) is passed, or nullptr.
    static const char* pastLine(const char* p, const char* end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf : end;
        if (std::memchr(p, '\0', static_cast<size_t>(stop - p)) != nullptr) return nullptr;
        return lf ? lf + 1 : end;
    }

    // The lines from p on, up to the first not for the fast path (or end), where it stops.
    // kWhite: names apart by blanks (else by `delimiter`, blanks around it). The state is
    // kept in locals: stores through `out` could otherwise alias the members.
    template <char kWhite, bool kBounded>
    const char* run(const char* p, const char* end, int64_t declared, char delimiter) {
        int32_t* out = out_;
        uint64_t lines = 0, selfLinks = 0;
        uint32_t largest = 0;
        const char other = delimiter == '\t' ? ' ' : '\t';  // the blank that is not the delimiter
        const uint64_t below = declared >= 0 ? static_cast<uint64_t>(declared) : UINT64_MAX;
        while (p < end) {
            const char* q = p;
            while ((!kBounded || q < end) && blank(*q)) ++q;
            if (atLineEnd<kBounded>(q, end) || *q == '#' || *q == '%') {
                const char* next = pastLine(q, end);
                if (!next) break;
                ++lines;
                p = next;
                continue;
            }
            uint32_t a = 0, b = 0;
            if (!name<kBounded>(q, end, a)) break;
            if (kWhite == ' ') {
                if ((kBounded && q == end) || !blank(*q)) break;
                while ((!kBounded || q < end) && blank(*q)) ++q;
                if (!name<kBounded>(q, end, b) || !(atLineEnd<kBounded>(q, end) || blank(*q))) break;
            } else {
                while ((!kBounded || q < end) && (*q == ' ' || *q == other)) ++q;
                if ((kBounded && q == end) || *q != delimiter) break;
                ++q;
                while ((!kBounded || q < end) && (*q == ' ' || *q == other)) ++q;
                if (!name<kBounded>(q, end, b)) break;
                while ((!kBounded || q < end) && (*q == ' ' || *q == other)) ++q;
                if (!(atLineEnd<kBounded>(q, end) || *q == delimiter)) break;
            }
            if (a >= below || b >= below) break;
            // Most lines end right after the second name; the rest is looked through.
            const char* next;
            if ((!kBounded || q < end) && *q == '\n') {
                next = q + 1;
            } else {
                next = pastLine(q, end);
                if (!next) break;
            }
            out[0] = static_cast<int32_t>(a);
            out[1] = static_cast<int32_t>(b);
            out += 2;
            largest = std::max(largest, std::max(a, b));
            if (track_) {
                if (largest >= seenLimit_ && !growSeen(largest)) {
                    track_ = false;
                } else {
                    seen_[a >> 6] |= uint64_t{1} << (a & 63);
                    seen_[b >> 6] |= uint64_t{1} << (b & 63);
                }
            }
            selfLinks += a == b;
            ++lines;
            p = next;
        }
        out_ = out;
        lines_ = lines;
        selfLinks_ = selfLinks;
        if (out != first_) largest_ = static_cast<int32_t>(largest);
        return p;
    }

    // Room in seen_ for the name `value`; false (and the bits dropped) past the bound
    // of markBits names, beyond which numbering by value makes a bitmap of its own.
    bool growSeen(uint32_t value) {
        const uint64_t need = uint64_t{value} + 1;
        if (need > markBits_) {
            std::vector<uint64_t>().swap(seen_);
            return false;
        }
        seen_.resize(static_cast<size_t>(std::max<uint64_t>(need, 2 * seenLimit_) / 64 + 1), 0);
        seenLimit_ = static_cast<uint64_t>(seen_.size()) * 64;
        return true;
    }

    int32_t* first_ = nullptr;  // the part's place in the pair list
    int32_t* out_ = nullptr;
    const char* stop_ = nullptr;
    uint64_t lines_ = 0, selfLinks_ = 0;
    int32_t largest_ = -1;
    bool track_ = true;           // seen_ holds every name parsed
    std::vector<uint64_t> seen_;  // a bit for each name parsed
    uint64_t seenLimit_ = 0;      // the names seen_ has room for
    uint64_t markBits_ = 0;       // the most names seen_ may cover
};

// The processor's popcount instruction where it has one (a clone chosen at load time);
// sanitized builds, whose run-time libraries the clones' resolver runs before, take the
// plain form.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELQUOR_READER_POPCOUNT
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELQUOR_READER_POPCOUNT
#endif
#endif
#ifndef VELQUOR_READER_POPCOUNT
#define VELQUOR_READER_POPCOUNT __attribute__((target_clones("popcnt", "default")))
#endif

// A word of the bitmap of values present, with the count of those below it: one cache
// line holds both.
struct RankWord {
    uint64_t bits;
    int64_t before;
};

// Replaces each value v in from .. to by its rank among the values present in `words`:
// those below its word and the bits below it in the word.
VELQUOR_READER_POPCOUNT void rankByBits(int32_t* from, int32_t* to, const RankWord* words) {
    for (int32_t* v = from; v < to; ++v) {
        const RankWord& w = words[static_cast<size_t>(*v) >> 6];
        *v = static_cast<int32_t>(w.before + __builtin_popcountll(w.bits & ((uint64_t{1} << (*v & 63)) - 1)));
    }
}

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
                largest_ = std::max(largest_, static_cast<int32_t>(std::max(va, vb)));
                mark(va);
                mark(vb);
                return;
            }
            moveToTexts();
        }
        pairs_.push_back(textNumber(a, line));
        pairs_.push_back(textNumber(b, line));
    }
    // Whether the last link added links a name to itself (so far: texts that are one
    // integer, "7" and "007", become one node only in finish()).
    bool lastIsSelfLink() const { return pairs_[pairs_.size() - 2] == pairs_[pairs_.size() - 1]; }
    // Whether finish() made one node of different texts.
    bool mergedTexts() const { return mergedTexts_; }

    // Whether names are still kept as their values (the fast path's form).
    bool byValue() const { return !textual_; }
    // Appends canonical integer names parsed elsewhere (while byValue()), the largest of
    // them `largest` (-1 when none).
    // The list is written in place (while byValue()), and `largest` is the largest value
    // added (-1 when none).
    std::vector<int32_t>& values() { return pairs_; }
    void addedValues(int32_t largest) { largest_ = std::max(largest_, largest); }

    // The names of a part parsed elsewhere, a bit each (which must outlive finish()), or
    // none: a part that could not mark them all.
    void addMarks(const std::vector<uint64_t>* bits) {
        if (bits == nullptr) marked_ = false;
        else marks_.push_back(bits);
    }
    // The bound of the bitmaps of names (input/edge_list.cpp's FastPart): names below it are marked.
    void setMarkBits(uint64_t bits) { markBits_ = bits; }

    // Final numbering into `out` (nodes, names, pairs).
    void finish(EdgeList& out) {
        if (!textual_) {
            if (marked_) marks_.push_back(&seen_);
            out.ids = numberValues(pairs_, largest_, threads_, marked_ ? &marks_ : nullptr);
        } else if (mode_ == IdMode::Label || nonIntegers_ > 0) {
            finishLabels(out);
        } else {
            out.ids = numberTextsByValue();
            mergedTexts_ = true;
        }
        out.nodeCount = out.labelled ? static_cast<int32_t>(out.labels.size()) : static_cast<int32_t>(out.ids.size());
        out.pairs = std::move(pairs_);
    }

private:
    // Marks a value taken line by line in the bitmap of names.
    void mark(int64_t value) {
        if (!marked_) return;
        const uint64_t bit = static_cast<uint64_t>(value);
        if (bit >= 64 * seen_.size()) {
            if (bit >= markBits_) {
                marked_ = false;
                std::vector<uint64_t>().swap(seen_);
                return;
            }
            seen_.resize(static_cast<size_t>(std::max<uint64_t>(bit + 1, 128 * seen_.size()) / 64 + 1), 0);
        }
        seen_[bit >> 6] |= uint64_t{1} << (bit & 63);
    }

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
    // `marks`: bitmaps of the values that together mark every one of them, or null.
    static std::vector<int64_t> numberValues(std::vector<int32_t>& values, int32_t largest, int threads,
                                             const std::vector<const std::vector<uint64_t>*>* marks) {
        const size_t slices = values.size() < (size_t{1} << 20) ? 1 : static_cast<size_t>(threads);
        const auto sliceOf = [&](size_t x) {
            return std::make_pair(values.data() + values.size() * x / slices, values.data() + values.size() * (x + 1) / slices);
        };
        if (static_cast<uint64_t>(largest) >= 32 * values.size() + (uint64_t{1} << 20)) return numberBySorting(values);
        const size_t words = static_cast<size_t>(largest) / 64 + 1;
        std::vector<std::vector<uint64_t>> present(marks ? 1 : slices);
        if (marks) {  // the bits the parse marked
            present[0].assign(words, 0);
            for (const std::vector<uint64_t>* m : *marks)
                for (size_t w = 0, n = std::min(words, m->size()); w < n; ++w) present[0][w] |= (*m)[w];
        } else {
            forSlices(slices, threads, [&](size_t x) {
                present[x].assign(words, 0);
                const auto [from, to] = sliceOf(x);
                uint64_t* bits = present[x].data();
                for (const int32_t* v = from; v < to; ++v) bits[static_cast<size_t>(*v) >> 6] |= uint64_t{1} << (*v & 63);
            });
        }
        for (size_t x = 1; x < present.size(); ++x) {
            for (size_t w = 0; w < words; ++w) present[0][w] |= present[x][w];
            std::vector<uint64_t>().swap(present[x]);
        }
        const std::vector<uint64_t>& bits = present[0];
        const size_t wordSlices = words < (size_t{1} << 14) ? 1 : slices;
        const auto wordsOf = [&](size_t x) { return std::make_pair(words * x / wordSlices, words * (x + 1) / wordSlices); };
        std::vector<int64_t> ids;
        if (everyValueBelow(bits, largest)) {  // the values are 0 .. largest: each is its rank
            sizeLarge(ids, static_cast<size_t>(largest) + 1);
            forSlices(wordSlices, threads, [&](size_t x) {
                const size_t from = std::min(ids.size(), 64 * wordsOf(x).first), to = std::min(ids.size(), 64 * wordsOf(x).second);
                for (size_t v = from; v < to; ++v) ids[v] = static_cast<int64_t>(v);
            });
            return ids;
        }
        std::vector<RankWord> rank(words);
        int64_t distinct = 0;
        for (size_t w = 0; w < words; ++w) {
            rank[w] = {bits[w], distinct};
            distinct += __builtin_popcountll(bits[w]);
        }
        if (distinct > kMaxReadNodes) throw ReadError("more than " + std::to_string(kMaxReadNodes) + " nodes", 0);
        std::vector<uint64_t>().swap(present[0]);
        // The ids and the ranks on the threads, by ranges of words and of values: the rank
        // of a value is the count of values below its word and of the bits below it in the
        // word (16 bytes for 64 values, not a rank per value: it stays in cache).
        sizeLarge(ids, static_cast<size_t>(distinct));
        forSlices(wordSlices, threads, [&](size_t x) {
            const auto [from, to] = wordsOf(x);
            int64_t* id = ids.data() + (from < words ? rank[from].before : distinct);
            for (size_t w = from; w < to; ++w)
                for (uint64_t b = rank[w].bits; b != 0; b &= b - 1)
                    *id++ = static_cast<int64_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(b)));
        });
        forSlices(slices, threads, [&](size_t x) {
            const auto [from, to] = sliceOf(x);
            rankByBits(from, to, rank.data());
        });
        return ids;
    }

    // Sizes `ids` to n entries, in huge pages when they are many (the entries are zeroed
    // before they are written: no faster way to size a vector).
    static void sizeLarge(std::vector<int64_t>& ids, size_t n) {
        reserveLarge(ids, n);
        ids.resize(n);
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
    bool mergedTexts_ = false;
    std::vector<int32_t> pairs_;
    int32_t largest_ = -1;  // the largest value in pairs_ (while byValue())
    // The values are marked in bitmaps while they are below markBits_: seen_ those taken
    // here, marks_ the parts'.
    bool marked_ = true;
    uint64_t markBits_ = 0;
    std::vector<uint64_t> seen_;
    std::vector<const std::vector<uint64_t>*> marks_;
    LabelTable texts_;
    uint64_t nonIntegers_ = 0;  // texts that are not integers
    std::string firstNonInteger_;
    uint64_t firstNonIntegerLine_ = 0;
};

// The line-by-line state of one read.
class LinkListParser : public FormatParser {
public:
    LinkListParser(const EdgeListOptions& options, uint64_t inputBytes)
        : options_(options),
          inputBytes_(inputBytes),
          markBits_(options.declaredNodes >= 0 ? 0 : kMarkBits),
          numbering_(options.ids, options.threads) {
        numbering_.setMarkBits(markBits_);
    }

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
            for (const FastPart& part : fast_) numbering_.addMarks(part.seenAll() ? &part.seen() : nullptr);
            numbering_.finish(out_);
        }
        // No pass to drop self-links when no link was one.
        if (selfLinks_ > 0 || numbering_.mergedTexts()) out_.selfLinks = dropSelfLinks(out_.pairs);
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
        std::vector<int32_t>& list = declared >= 0 ? declaredPairs_ : numbering_.values();
        // Each part is parsed straight into its place in the pair list, two values for each
        // of its lines; the places are closed up after.
        places_.assign(parts + 1, list.size());
        forParts(parts, threads, [&](size_t x) { places_[x + 1] = FastPart::room(bounds_[x], bounds_[x + 1]); });
        for (size_t x = 0; x < parts; ++x) places_[x + 1] += places_[x];
        if (!reserved_) reserve(list, static_cast<uint64_t>(end - p), (places_[parts] - places_[0]) / 2);
        if (places_[parts] > list.capacity()) reserveLarge(list, std::max(places_[parts], 2 * list.capacity()));
        list.resize(places_[parts]);
        int32_t* const at = list.data();
        forParts(parts, threads, [&](size_t x) {
            fast_[x].parse(bounds_[x], bounds_[x + 1], delimiter, declared, markBits_, at + places_[x]);
        });
        size_t filled = places_[0];
        for (size_t x = 0; x < parts; ++x) {
            const FastPart& part = fast_[x];
            if (filled != places_[x]) std::memmove(at + filled, part.pairs(), part.values() * sizeof(int32_t));
            filled += part.values();
            if (declared < 0) numbering_.addedValues(part.largest());
            lineNumber_ += part.lines();
            out_.dataLines += part.links();
            selfLinks_ += part.selfLinks();
            if (part.stop() != bounds_[x + 1]) {
                list.resize(filled);
                for (size_t y = x + 1; y < parts; ++y) fast_[y].dropMarks();
                for (const char* q = part.stop(); q < end;) takeLine(q, end);
                return;
            }
        }
        list.resize(filled);
    }

    // body(x) for each part x, on the threads when there are several.
    template <class Body>
    static void forParts(size_t parts, int threads, Body&& body) {
        if (parts == 1) return body(0);
        runTasks(static_cast<int>(parts), threads, [&](int task, int) { body(static_cast<size_t>(task)); });
    }

    // The pair list reserved once, for the input's size at the bytes per line of the first
    // fast run (a tenth more): the list then grows in place instead of by copies. Pages
    // reserved and never written cost no memory.
    void reserve(std::vector<int32_t>& list, uint64_t runBytes, uint64_t lines) {
        reserved_ = true;
        if (inputBytes_ == 0 || lines == 0 || runBytes == 0) return;
        const double estimate = static_cast<double>(inputBytes_) / static_cast<double>(runBytes) * static_cast<double>(lines) * 1.1 + 1024;
        reserveLarge(list, list.size() + static_cast<size_t>(std::min(estimate, 2.0 * INT32_MAX)) * 2);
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
            selfLinks_ += declaredPairs_[declaredPairs_.size() - 2] == declaredPairs_.back();
            return;
        }
        numbering_.addLink(f.first, f.second, line);
        selfLinks_ += numbering_.lastIsSelfLink();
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
    // Names by value below this are marked in bitmaps as they are parsed (0: not marked),
    // so that their numbering needs no pass of its own. Only a bitmap that stays in a
    // processor's own cache pays (256 KiB): past it, marking costs the parse more than the
    // pass it saves.
    static constexpr uint64_t kMarkBits = uint64_t{1} << 21;
    uint64_t markBits_;
    bool reserved_ = false;
    uint64_t selfLinks_ = 0;  // links of a name to itself (not counting texts merged by value)
    uint64_t lineNumber_ = 0;
    bool started_ = false;
    FieldSplitter splitter_{' '};
    Pending pending_;
    std::vector<FastPart> fast_;
    std::vector<const char*> bounds_;
    std::vector<size_t> places_;  // part x's values go to places_[x] .. places_[x + 1] - 1 of the list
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
