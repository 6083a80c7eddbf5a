// The link-list reader: one link per line, source TAB target.
//
// First pass: count the lines (every line counts, blank ones and a header included).
// Second pass: the first two fields of each line, read as atoi reads them, become a link;
// a line with fewer than two fields (blank, a comment, numbers separated by spaces)
// holds no link, and a link with a negative node number has no node to attach to and is
// left out. The largest node number gives N; nodes that no link names exist and have no
// links.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "input/fields.h"
#include "input/readers.h"
#include "input/text_file.h"

namespace velquor {

namespace {

// The first two fields of a line, if it has two.
bool firstTwoFields(std::string_view line, std::string_view& source, std::string_view& target) {
    FieldCursor fields(line);
    return fields.next(source) && fields.next(target);
}

// Fills the matrix (within the dense limit), then builds the link table from the pairs,
// which the build uses up.
ReadOutcome fill(Velquor3& counter, std::vector<int32_t>& pairs, int32_t n, int32_t denseLimit) {
    if (n <= denseLimit && counter.allocate(n)) {
        const size_t side = static_cast<size_t>(n);
        for (size_t x = 0; x < pairs.size(); x += 2)
            counter.matrix[static_cast<size_t>(pairs[x]) * side + pairs[x + 1]] = 1;
    } else {
        counter.sizeWithoutMatrix(n);
    }
    try {
        counter.links = buildLinkTable(n, std::move(pairs));
    } catch (...) {
        counter.release();
        throw;
    }
    return ReadOutcome::Filled;
}

// The second pass: the links of the first `lines` lines, into `pairs`.
class LinkParser {
public:
    // Room for one pair a line is made up front; finish() trims it to the pairs stored.
    LinkParser(uint64_t lines, std::vector<int32_t>& pairs) : lines_(lines), pairs_(pairs) {
        pairs_.resize(2 * lines);
        out_ = pairs_.data();
    }
    void finish() { pairs_.resize(static_cast<size_t>(out_ - pairs_.data())); }

    // Parses a run of whole lines; false once the counted lines are used up or a node
    // number is too large.
    bool take(const char* p, const char* end) {
        // A run that ends with a line feed needs no bound checks inside a line: every scan
        // stops at that line feed at the latest.
        return end > p && end[-1] == '\n' ? takeRun<false>(p, end) : takeRun<true>(p, end);
    }

    bool tooLarge() const { return tooLarge_; }
    int64_t largest() const { return largest_; }

private:
    template <bool kBounded>
    bool takeRun(const char* p, const char* end) {
        // The hot loop keeps its state in locals: stores through `out` could otherwise
        // alias the members and force them to memory on every line.
        int32_t* out = out_;
        uint64_t read = read_;
        uint32_t fastLargest = 0;
        bool more = true;
        while (p < end) {
            if (read++ == lines_) {  // the file grew: keep what the first pass counted
                more = false;
                break;
            }
            // Fast path: up to nine digits, TAB, up to nine digits, then the line end or a
            // further field. Such numbers are always node numbers.
            const char* q = p;
            uint32_t s = 0, t = 0;
            if (digitsUpToNine<kBounded>(q, end, s) && (!kBounded || q < end) && *q == '\t' &&
                digitsUpToNine<kBounded>(++q, end, t) &&
                ((kBounded && q == end) || *q == '\n' || *q == '\t' ||
                 (*q == '\r' && (!kBounded || q + 1 < end) && q[1] == '\n'))) {
                out[0] = static_cast<int32_t>(s);
                out[1] = static_cast<int32_t>(t);
                out += 2;
                fastLargest = std::max(fastLargest, std::max(s, t));
                p = (!kBounded || q < end) && *q == '\n' ? q + 1 : next(q, end);
                continue;
            }
            // Any other line: cut it into fields as the splitter does.
            const char* lf = lineEnd(p, end);
            const char* stop = lf < end && lf > p && lf[-1] == '\r' ? lf - 1 : lf;
            std::string_view a, b;
            out_ = out;
            const bool stored = !firstTwoFields(std::string_view(p, static_cast<size_t>(stop - p)), a, b) ||
                                store(leadingNumber(a), leadingNumber(b));
            out = out_;
            if (!stored) {
                more = false;
                break;
            }
            p = next(lf, end);
        }
        out_ = out;
        read_ = read;
        largest_ = std::max(largest_, static_cast<int64_t>(fastLargest));
        return more;
    }

    static const char* lineEnd(const char* p, const char* end) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        return lf ? static_cast<const char*>(lf) : end;
    }
    // Reads a run of one to nine decimal digits at q into `value`, moving q past the run.
    template <bool kBounded>
    static bool digitsUpToNine(const char*& q, const char* end, uint32_t& value) {
        const char* first = q;
        uint32_t v = 0;
        while ((!kBounded || q < end) && static_cast<unsigned char>(*q - '0') < 10)
            v = v * 10 + static_cast<uint32_t>(*q++ - '0');
        value = v;
        return q > first && q - first <= 9;
    }
    // The start of the line after the one that `p` lies in.
    static const char* next(const char* p, const char* end) {
        const char* lf = p < end && *p == '\n' ? p : lineEnd(p, end);
        return lf < end ? lf + 1 : end;
    }

    // Records one link; a node number of INT32_MAX or more ends the reading.
    bool store(int64_t s, int64_t t) {
        largest_ = std::max(largest_, std::max(s, t));
        if (largest_ >= INT32_MAX) {
            tooLarge_ = true;
            return false;
        }
        if (s < 0 || t < 0) return true;  // no node to attach the link to
        *out_++ = static_cast<int32_t>(s);
        *out_++ = static_cast<int32_t>(t);
        return true;
    }

    uint64_t lines_;
    uint64_t read_ = 0;
    int64_t largest_ = 0;
    bool tooLarge_ = false;
    std::vector<int32_t>& pairs_;
    int32_t* out_;
};

}  // namespace

ReadOutcome readLinkPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount) {
    uint64_t lines = 0;
    {
        TextFile file;
        if (file.open(path) && !file.countLines(lines)) return ReadOutcome::ReadFailed;
    }
    if (lines < 3) return ReadOutcome::TooFewLinks;
    try {
        LinkParser parser(lines, pairs);
        TextFile file;
        const bool ok = !file.open(path) ||
                        file.forEachChunk([&](const char* begin, const char* end) { return parser.take(begin, end); });
        parser.finish();
        if (!ok) return ReadOutcome::ReadFailed;
        if (parser.tooLarge()) return ReadOutcome::NodeNumberTooLarge;
        if (parser.largest() < 3) return ReadOutcome::TooFewNodes;
        nodeCount = static_cast<int32_t>(parser.largest() + 1);
        return ReadOutcome::Filled;
    } catch (const std::bad_alloc&) {
        return ReadOutcome::NoMemory;
    }
}

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, int32_t denseLimit) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    const ReadOutcome read = readLinkPairs(path, pairs, n);
    if (read != ReadOutcome::Filled) return read;
    try {
        return fill(counter, pairs, n, denseLimit);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::NoMemory;
    } catch (const std::length_error&) {
        return ReadOutcome::TooManyNodes;
    }
}

}  // namespace velquor
