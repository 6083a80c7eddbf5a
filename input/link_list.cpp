// The link-list reader: one link per line, source TAB target.
//
// One pass over the bytes: every line counts toward the three-line minimum (blank ones
// and a header included); the first two fields of each line, read as atoi reads them,
// become a link; a line with fewer than two fields (blank, a comment, numbers separated
// by spaces) holds no link, and a link with a negative node number has no node to attach
// to and is left out. The largest node number gives N; nodes that no link names exist and
// have no links.
//
// Each block of whole lines is cut at line ends into one part per thread. A link takes a
// line, so each part is given a place in the pair list of two values for each of its lines
// (counted first), every part is parsed straight into its place, and the places of parts
// that held lines without a link are closed up after: the list is the same for any thread
// count and any block size, and no link is copied from a scratch buffer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/huge_pages.h"
#include "core/threads.h"
#include "input/fields.h"
#include "input/readers.h"

namespace velquor {

namespace {

// The first two fields of a line, if it has two.
bool firstTwoFields(std::string_view line, std::string_view& source, std::string_view& target) {
    FieldCursor fields(line);
    return fields.next(source) && fields.next(target);
}

// One part of a block: the links of a run of whole lines, parsed into its place.
class PartParser {
public:
    // The most values that the links of begin .. end can take: two for each line, and a
    // link line holds at least two bytes and a line end (the last line at least two).
    static size_t room(const char* begin, const char* end) {
        const size_t bound = 2 * ((static_cast<size_t>(end - begin) + 1) / 3 + 1);
        return std::min<size_t>(bound, 2 * linesIn(begin, end));
    }

    // Parses begin .. end (whole lines) into out, which has room(begin, end) values.
    void parse(const char* begin, const char* end, int32_t* out) {
        first_ = out_ = out;
        lines_ = 0;
        largest_ = 0;
        tooLarge_ = false;
        const char* stop = end > begin && end[-1] == '\n' ? takeRun<false>(begin, end) : takeRun<true>(begin, end);
        if (tooLarge_) lines_ += linesIn(stop, end);
    }

    const int32_t* pairs() const { return first_; }
    size_t pairValues() const { return static_cast<size_t>(out_ - first_); }
    uint64_t lines() const { return lines_; }
    int64_t largest() const { return largest_; }
    bool tooLarge() const { return tooLarge_; }

private:
    // Parses lines until the run ends or a node number is too large; returns where it
    // stopped (the start of the line after the last one parsed). A run that ends with a
    // line feed needs no bound checks inside a line: every scan stops at that line feed
    // at the latest.
    template <bool kBounded>
    const char* takeRun(const char* p, const char* end) {
        // The hot loop keeps its state in locals: stores through `out` could otherwise
        // alias the members and force them to memory on every line.
        int32_t* out = out_;
        uint64_t lines = lines_;
        uint32_t fastLargest = 0;
        while (p < end) {
            ++lines;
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
            const std::string_view line = nextLine(p, end, p);
            std::string_view a, b;
            out_ = out;
            const bool stored = !firstTwoFields(line, a, b) || store(leadingNumber(a), leadingNumber(b));
            out = out_;
            if (!stored) break;
        }
        out_ = out;
        lines_ = lines;
        largest_ = std::max(largest_, static_cast<int64_t>(fastLargest));
        return p;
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

    // Records one link; a node number of INT32_MAX or more ends the parse.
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

    int32_t* first_ = nullptr;
    int32_t* out_ = nullptr;
    uint64_t lines_ = 0;
    int64_t largest_ = 0;
    bool tooLarge_ = false;
};

// The whole read: blocks in, parts parsed, pairs appended in order.
class LinkListRead {
public:
    LinkListRead(std::vector<int32_t>& pairs, int threads, size_t partBytes)
        : pairs_(pairs), parts_(static_cast<size_t>(threads)), partBytes_(std::max<size_t>(partBytes, 1)) {}

    // Takes one run of whole lines; false once the outcome is known without the rest.
    bool take(const char* begin, const char* end) {
        if (tooLarge_) {  // only the three-line minimum is still open
            lines_ += linesIn(begin, end);
            return lines_ < 3;
        }
        const size_t parts = cut(begin, end);
        places_.assign(parts + 1, pairs_.size());
        if (parts == 1) {
            places_[1] += PartParser::room(begin, end);
        } else {
            runTasks(static_cast<int>(parts), static_cast<int>(parts), [&](int task, int) {
                const size_t x = static_cast<size_t>(task);
                places_[x + 1] = PartParser::room(bounds_[x], bounds_[x + 1]);
            });
            for (size_t x = 0; x < parts; ++x) places_[x + 1] += places_[x];
        }
        // The places are zeroed as the list grows, each page touched once, and then written.
        if (places_[parts] > pairs_.capacity()) reserveLarge(pairs_, std::max(places_[parts], 2 * pairs_.capacity()));
        pairs_.resize(places_[parts]);
        int32_t* list = pairs_.data();
        if (parts == 1) {
            parts_[0].parse(begin, end, list + places_[0]);
        } else {
            runTasks(static_cast<int>(parts), static_cast<int>(parts), [&](int task, int) {
                const size_t x = static_cast<size_t>(task);
                parts_[x].parse(bounds_[x], bounds_[x + 1], list + places_[x]);
            });
        }
        size_t at = places_[0];
        for (size_t x = 0; x < parts; ++x) {
            const PartParser& part = parts_[x];
            lines_ += part.lines();
            if (tooLarge_) continue;
            if (at != places_[x]) std::memmove(list + at, part.pairs(), part.pairValues() * sizeof(int32_t));
            at += part.pairValues();
            largest_ = std::max(largest_, part.largest());
            tooLarge_ = part.tooLarge();
        }
        pairs_.resize(at);
        return !(tooLarge_ && lines_ >= 3);
    }

    uint64_t lines() const { return lines_; }
    int64_t largest() const { return largest_; }
    bool tooLarge() const { return tooLarge_; }

private:
    size_t cut(const char* begin, const char* end) {
        return cutAtLineEnds(begin, end, parts_.size(), partBytes_, bounds_);
    }

    std::vector<int32_t>& pairs_;
    std::vector<PartParser> parts_;
    size_t partBytes_;
    std::vector<const char*> bounds_;
    std::vector<size_t> places_;  // part x's links go to values places_[x] .. places_[x + 1] - 1
    uint64_t lines_ = 0;
    int64_t largest_ = 0;
    bool tooLarge_ = false;
};

// Room for the pairs of a regular file of `bytes` bytes, made up front so that the list
// never moves (a part's room may round up by a link; a few more for each 4 KiB cover the
// parts); only the part that the links fill is ever touched. Best effort: a room the
// system refuses leaves the list to grow as it goes.
void reserveFor(std::vector<int32_t>& pairs, uint64_t bytes) {
    if (bytes == 0) return;
    try {
        reserveLarge(pairs, static_cast<size_t>(2 * ((bytes + 1) / 3 + 1 + bytes / 4096 + 64)));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

}  // namespace

ReadOutcome readLinkPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount,
                          const ReadOptions& options) {
    const int threads = options.threads > 0 ? options.threads : availableProcessors();
    // A file that cannot be opened has no lines.
    return parseFile(path, options, threads, ReadOutcome::TooFewLinks, [&](BlockSource& file) {
        pairs.clear();
        reserveFor(pairs, file.sizeHint());
        LinkListRead read(pairs, threads, options.partBytes);
        const ReadStatus status =
            file.forEachChunk([&](const char* begin, const char* end) { return read.take(begin, end); });
        if (status != ReadStatus::Done) return outcomeOf(status);
        if (read.lines() < 3) return ReadOutcome::TooFewLinks;
        if (read.tooLarge()) return ReadOutcome::NodeNumberTooLarge;
        if (read.largest() < 3) return ReadOutcome::TooFewNodes;
        nodeCount = static_cast<int32_t>(read.largest() + 1);
        return ReadOutcome::Filled;
    });
}

}  // namespace velquor
