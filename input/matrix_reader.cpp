// The adjacency-matrix reader: line r is row r, its fields the entries of columns 0..N-1.
//
// One pass: N is the number of fields on the first line, which is then read as row 0.
// An entry is a link when atoi of it is 1 or more. A row with fewer than N fields has no
// links in the missing columns; fields after the N-th are ignored, and reading stops
// after the N-th line. Up to the dense limit the rows go straight into the matrix;
// otherwise (the velquor command reads with dense limit 0) each row's links are appended
// to the pair list from which the link table is built.
#include <new>
#include <stdexcept>
#include <vector>

#include "input/fields.h"
#include "input/readers.h"
#include "input/text_file.h"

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

// The rows of one read, line by line, into the counter's matrix or the pair list.
class MatrixRows {
public:
    MatrixRows(Velquor3& counter, int32_t denseLimit) : counter_(counter), denseLimit_(denseLimit) {}

    // Takes the next line; false once no further line is wanted. Throws std::bad_alloc.
    bool take(std::string_view line) {
        if (row_ == 0 && n_ == 0) {
            n_ = columnsOf(line);
            if (n_ < 3 || n_ >= INT32_MAX) return false;
            dense_ = n_ <= denseLimit_ && counter_.allocate(static_cast<int>(n_));
        }
        if (dense_) {
            uint8_t* cells = counter_.matrix + static_cast<size_t>(row_) * static_cast<size_t>(n_);
            rowLinks(line, n_, [cells](int64_t c) { cells[c] = 1; });
        } else {
            const int32_t r = static_cast<int32_t>(row_);
            rowLinks(line, n_, [&](int64_t c) {
                pairs_.push_back(r);
                pairs_.push_back(static_cast<int32_t>(c));
            });
        }
        return ++row_ < n_;
    }

    int64_t columns() const { return n_; }
    bool dense() const { return dense_; }
    std::vector<int32_t>& pairs() { return pairs_; }

private:
    Velquor3& counter_;
    int32_t denseLimit_;
    int64_t n_ = 0;
    int64_t row_ = 0;
    bool dense_ = false;
    std::vector<int32_t> pairs_;
};

// Leaves the counter unsized, as a refused file finds it.
ReadOutcome refuse(Velquor3& counter, ReadOutcome outcome) {
    counter.release();
    counter.links.reset();
    counter.nodeCount = 0;
    return outcome;
}

}  // namespace

ReadOutcome readMatrix(Velquor3& counter, const std::string& path, const ReadOptions& options) {
    BlockReader file(options.blockBytes, options.maxLineBytes, options.failAt);
    const OpenStatus opened = file.open(path);
    if (opened == OpenStatus::NoMemory) return ReadOutcome::NoMemory;
    if (opened == OpenStatus::CannotOpen) return ReadOutcome::CannotOpen;
    try {
        MatrixRows rows(counter, options.denseLimit);
        const ReadStatus status = file.forEachLine([&](std::string_view line) { return rows.take(line); });
        if (status == ReadStatus::Failed) return refuse(counter, ReadOutcome::ReadFailed);
        if (status == ReadStatus::LineTooLong) return refuse(counter, ReadOutcome::NoMemory);
        if (rows.columns() < 3) return ReadOutcome::TooFewColumns;
        if (rows.columns() >= INT32_MAX) return ReadOutcome::NodeNumberTooLarge;
        if (!rows.dense()) {
            const int32_t side = static_cast<int32_t>(rows.columns());
            counter.sizeWithoutMatrix(side);
            counter.links = buildLinkTable(side, std::move(rows.pairs()));
        }
        return ReadOutcome::Filled;
    } catch (const std::bad_alloc&) {
        return refuse(counter, ReadOutcome::NoMemory);
    } catch (const std::length_error&) {
        return refuse(counter, ReadOutcome::TooManyNodes);
    }
}

ReadOutcome readMatrix(Velquor3& counter, const std::string& path, int32_t denseLimit) {
    ReadOptions options;
    options.denseLimit = denseLimit;
    return readMatrix(counter, path, options);
}

}  // namespace velquor
