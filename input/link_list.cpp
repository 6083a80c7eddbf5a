// The link-list reader: one link per line, source TAB target.
//
// First pass: count the lines (every line counts, blank ones and a header included).
// Second pass: the first two fields of each line, read as atoi reads them, become a link;
// a line with fewer than two fields (blank, a comment, numbers separated by spaces)
// holds no link, and a link with a negative node number has no node to attach to and is
// left out. The largest node number gives N; nodes that no link names exist and have no
// links.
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

}  // namespace

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, int32_t denseLimit) {
    uint64_t lines = 0;
    {
        TextFile file;
        if (file.open(path) && !file.countLines(lines)) return ReadOutcome::ReadFailed;
    }
    if (lines < 3) return ReadOutcome::TooFewLinks;
    try {
        std::vector<int32_t> pairs;
        pairs.reserve(2 * lines);
        int64_t largest = 0;
        uint64_t read = 0;
        bool tooLarge = false;
        TextFile file;
        const bool ok = !file.open(path) || file.forEachLine([&](std::string_view line) {
            if (read++ == lines) return false;  // the file grew: keep what the first pass counted
            std::string_view a, b;
            if (!firstTwoFields(line, a, b)) return true;
            const int64_t s = leadingNumber(a), t = leadingNumber(b);
            largest = std::max(largest, std::max(s, t));
            if (largest >= INT32_MAX) {
                tooLarge = true;
                return false;
            }
            if (s < 0 || t < 0) return true;
            pairs.push_back(static_cast<int32_t>(s));
            pairs.push_back(static_cast<int32_t>(t));
            return true;
        });
        if (!ok) return ReadOutcome::ReadFailed;
        if (tooLarge) return ReadOutcome::NodeNumberTooLarge;
        if (largest < 3) return ReadOutcome::TooFewNodes;
        return fill(counter, pairs, static_cast<int32_t>(largest + 1), denseLimit);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::NoMemory;
    } catch (const std::length_error&) {
        return ReadOutcome::TooManyNodes;
    }
}

}  // namespace velquor
