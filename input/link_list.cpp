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
    LinkParser(uint64_t lines, std::vector<int32_t>& pairs) : lines_(lines), pairs_(pairs) {}

    // Parses a run of whole lines; false once the counted lines are used up or a node
    // number is too large.
    bool take(const char* p, const char* end) {
        while (p < end) {
            if (read_++ == lines_) return false;  // the file grew: keep what the first pass counted
            // Fast path: digits TAB digits, then the line end or a further field.
            const char* q = p;
            uint64_t s = 0, t = 0;
            const char* digits = q;
            while (q < end && q - digits < 10 && static_cast<unsigned char>(*q - '0') < 10) s = s * 10 + static_cast<uint64_t>(*q++ - '0');
            if (q > digits && q < end && *q == '\t') {
                digits = ++q;
                while (q < end && q - digits < 10 && static_cast<unsigned char>(*q - '0') < 10) t = t * 10 + static_cast<uint64_t>(*q++ - '0');
                if (q > digits && s < INT32_MAX && t < INT32_MAX) {
                    if (q == end || *q == '\t' || *q == '\n' || (*q == '\r' && q + 1 < end && q[1] == '\n')) {
                        store(static_cast<int64_t>(s), static_cast<int64_t>(t));
                        p = next(q, end);
                        continue;
                    }
                }
            }
            // Any other line: cut it into fields as the splitter does.
            const char* lf = lineEnd(p, end);
            const char* stop = lf < end && lf > p && lf[-1] == '\r' ? lf - 1 : lf;
            std::string_view a, b;
            if (firstTwoFields(std::string_view(p, static_cast<size_t>(stop - p)), a, b)) {
                if (!store(leadingNumber(a), leadingNumber(b))) return false;
            }
            p = next(lf, end);
        }
        return true;
    }

    bool tooLarge() const { return tooLarge_; }
    int64_t largest() const { return largest_; }

private:
    static const char* lineEnd(const char* p, const char* end) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        return lf ? static_cast<const char*>(lf) : end;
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
        pairs_.push_back(static_cast<int32_t>(s));
        pairs_.push_back(static_cast<int32_t>(t));
        return true;
    }

    uint64_t lines_;
    uint64_t read_ = 0;
    int64_t largest_ = 0;
    bool tooLarge_ = false;
    std::vector<int32_t>& pairs_;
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
        pairs.clear();
        pairs.reserve(2 * lines);
        LinkParser parser(lines, pairs);
        TextFile file;
        const bool ok = !file.open(path) ||
                        file.forEachChunk([&](const char* begin, const char* end) { return parser.take(begin, end); });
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
