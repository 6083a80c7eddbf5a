// The adjacency-matrix reader: line r is row r, its fields the entries of columns 0..N-1.
//
// N is the number of fields on the first line. An entry is a link when atoi of it is 1
// or more. A row with fewer than N fields has no links in the missing columns; fields
// after the N-th, and lines after the N-th, are ignored. Up to the dense limit the rows
// go straight into the matrix; a wider matrix is read row by row into link pairs.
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

}  // namespace

ReadOutcome readMatrix(Velquor3& counter, const std::string& path, int32_t denseLimit) {
    int64_t n = 0;
    {
        TextFile file;
        if (!file.open(path)) return ReadOutcome::CannotOpen;
        const bool ok = file.forEachLine([&](std::string_view line) {
            FieldCursor fields(line);
            std::string_view field;
            while (n <= INT32_MAX && fields.next(field)) ++n;
            return false;
        });
        if (!ok) return ReadOutcome::ReadFailed;
    }
    if (n < 3) return ReadOutcome::TooFewColumns;
    if (n >= INT32_MAX) return ReadOutcome::NodeNumberTooLarge;
    try {
        const int32_t side = static_cast<int32_t>(n);
        const bool dense = side <= denseLimit && counter.allocate(side);
        std::vector<int32_t> pairs;
        int64_t row = 0;
        TextFile file;
        const bool ok = !file.open(path) || file.forEachLine([&](std::string_view line) {
            if (row == n) return false;
            if (dense) {
                uint8_t* cells = counter.matrix + static_cast<size_t>(row) * static_cast<size_t>(side);
                rowLinks(line, n, [cells](int64_t c) { cells[c] = 1; });
            } else {
                rowLinks(line, n, [&](int64_t c) {
                    pairs.push_back(static_cast<int32_t>(row));
                    pairs.push_back(static_cast<int32_t>(c));
                });
            }
            ++row;
            return true;
        });
        if (!ok) {
            counter.release();
            return ReadOutcome::ReadFailed;
        }
        if (!dense) {
            counter.sizeWithoutMatrix(side);
            counter.links = buildLinkTable(side, std::move(pairs));
        }
        return ReadOutcome::Filled;
    } catch (const std::bad_alloc&) {
        counter.release();
        return ReadOutcome::NoMemory;
    } catch (const std::length_error&) {
        counter.release();
        return ReadOutcome::TooManyNodes;
    }
}

}  // namespace velquor
