// The adjacency-matrix reader: line r is row r, its fields the entries of columns 0..N-1.
//
// One pass: N is the number of fields on the first line, which is then read as row 0.
// An entry is a link when atoi of it is 1 or more. A row with fewer than N fields has no
// links in the missing columns; fields after the N-th are ignored, and reading stops
// after the N-th line. Each row's links are appended to the pair list, in row order and
// within a row in column order. Runs of rows are parsed on several threads when the read
// asks for them; the pairs are the same for every thread count and block size.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "core/threads.h"
#include "input/fields.h"
#include "input/readers.h"

namespace velquor {

namespace {

bool isLink(std::string_view field) {
    if (field.size() == 1) return field[0] >= '1' && field[0] <= '9';  // the common 0/1 entry
    return leadingNumber(field) >= 1;
}

// Calls link(c) for each column c < n whose entry in `line` is a link.
template <class Link>
void rowLinks(std::string_view line, int64_t n, Link&& link) {
    FieldCursor fields(line);
    std::string_view field;
    for (int64_t c = 0; c < n && fields.next(field); ++c)
        if (isLink(field)) link(c);
}

// The fields of the first line, counted up to INT32_MAX.
int64_t columnsOf(std::string_view line) {
    FieldCursor fields(line);
    std::string_view field;
    int64_t n = 0;
    while (n <= INT32_MAX && fields.next(field)) ++n;
    return n;
}

// The rows of one read: the first line gives N; runs of whole lines are cut into one part
// per thread, each part's rows go into its own pairs, and the parts' pairs are appended
// in row order.
class MatrixRows {
public:
    MatrixRows(const ReadOptions& options, int threads)
        : partBytes_(options.partBytes), parts_(static_cast<size_t>(threads)) {}

    // Takes the next run of whole lines; false once no further line is wanted. Throws
    // std::bad_alloc.
    bool take(const char* begin, const char* end) {
        if (n_ == 0) {
            const std::string_view first = nextLine(begin, end, begin);
            n_ = columnsOf(first);
            if (n_ < 3 || n_ >= INT32_MAX) return false;
            parts_[0].clear();
            takeRow(first, 0, parts_[0]);
            append(parts_[0]);
            row_ = 1;
        }
        const size_t parts = cutAtLineEnds(begin, end, parts_.size(), partBytes_, bounds_);
        firstRows_.assign(1, row_);
        for (size_t x = 0; x + 1 < parts; ++x)
            firstRows_.push_back(firstRows_.back() + static_cast<int64_t>(linesIn(bounds_[x], bounds_[x + 1])));
        auto parse = [&](int task, int) { takeRows(static_cast<size_t>(task)); };
        if (parts == 1)
            parse(0, 0);
        else
            runTasks(static_cast<int>(parts), static_cast<int>(parts), parse);
        for (size_t x = 0; x < parts; ++x) append(parts_[x]);
        row_ = std::min(n_, firstRows_.back() + static_cast<int64_t>(linesIn(bounds_[parts - 1], bounds_[parts])));
        return row_ < n_;
    }

    int64_t columns() const { return n_; }
    std::vector<int32_t>& pairs() { return pairs_; }

private:
    // The rows of part x, up to row N - 1.
    void takeRows(size_t x) {
        std::vector<int32_t>& out = parts_[x];
        out.clear();
        int64_t row = firstRows_[x];
        for (const char* p = bounds_[x]; p < bounds_[x + 1] && row < n_; ++row) takeRow(nextLine(p, bounds_[x + 1], p), row, out);
    }

    void takeRow(std::string_view line, int64_t row, std::vector<int32_t>& out) {
        const int32_t r = static_cast<int32_t>(row);
        rowLinks(line, n_, [&](int64_t c) {
            out.push_back(r);
            out.push_back(static_cast<int32_t>(c));
        });
    }

    void append(const std::vector<int32_t>& part) { pairs_.insert(pairs_.end(), part.begin(), part.end()); }

    size_t partBytes_;
    int64_t n_ = 0;
    int64_t row_ = 0;
    std::vector<std::vector<int32_t>> parts_;
    std::vector<const char*> bounds_;
    std::vector<int64_t> firstRows_;
    std::vector<int32_t> pairs_;
};

}  // namespace

ReadOutcome readMatrixPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount,
                            const ReadOptions& options) {
    const int threads = options.threads > 0 ? options.threads : availableProcessors();
    return parseFile(path, options, threads, ReadOutcome::CannotOpen, [&](BlockSource& file) {
        pairs.clear();
        MatrixRows rows(options, threads);
        try {
            const ReadStatus status =
                file.forEachChunk([&](const char* begin, const char* end) { return rows.take(begin, end); });
            if (status != ReadStatus::Done) return outcomeOf(status);
        } catch (const std::length_error&) {
            return ReadOutcome::TooManyNodes;
        }
        if (rows.columns() < 3) return ReadOutcome::TooFewColumns;
        if (rows.columns() >= INT32_MAX) return ReadOutcome::NodeNumberTooLarge;
        pairs.swap(rows.pairs());
        nodeCount = static_cast<int32_t>(rows.columns());
        return ReadOutcome::Filled;
    });
}

}  // namespace velquor
