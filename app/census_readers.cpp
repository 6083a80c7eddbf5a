// The census readers: the pairs that input/ parsed, put into the counter. A link list
// fills the dense matrix (when it has one) and always attaches its link table; a matrix
// fills either the dense matrix or, without one, the link table.
#include "app/census_readers.h"

#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velquor {

namespace {

// Leaves the counter unsized, as a refused file finds it.
ReadOutcome refuse(Velquor3& counter, ReadOutcome outcome) {
    counter.release();
    counter.links.reset();
    counter.nodeCount = 0;
    return outcome;
}

// Fills the matrix (within the dense limit), then builds the link table from the pairs on
// the read's threads, using them up; throws std::bad_alloc or std::length_error with the
// counter left unsized.
ReadOutcome fillLinks(Velquor3& counter, std::vector<int32_t>& pairs, int32_t n, const ReadOptions& options) {
    if (n <= options.denseLimit && counter.allocate(n)) {
        const size_t side = static_cast<size_t>(n);
        for (size_t x = 0; x < pairs.size(); x += 2)
            counter.matrix[static_cast<size_t>(pairs[x]) * side + pairs[x + 1]] = 1;
    } else {
        counter.sizeWithoutMatrix(n);
    }
    try {
        counter.links = buildLinkTable(n, std::move(pairs), options.threads);
    } catch (...) {
        counter.release();
        counter.nodeCount = 0;
        throw;
    }
    return ReadOutcome::Filled;
}

}  // namespace

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, const ReadOptions& options) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    const ReadOutcome read = readLinkPairs(path, pairs, n, options);
    if (read != ReadOutcome::Filled) return read;
    try {
        return fillLinks(counter, pairs, n, options);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::NoMemory;
    } catch (const std::length_error&) {
        return ReadOutcome::TooManyNodes;
    }
}

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, int32_t denseLimit) {
    ReadOptions options;
    options.denseLimit = denseLimit;
    return readLinkList(counter, path, options);
}

ReadOutcome readMatrix(Velquor3& counter, const std::string& path, const ReadOptions& options) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    const ReadOutcome read = readMatrixPairs(path, pairs, n, options);
    switch (read) {
    case ReadOutcome::Filled: break;
    case ReadOutcome::ReadFailed:
    case ReadOutcome::NoMemory:
    case ReadOutcome::TooManyNodes: return refuse(counter, read);
    default: return read;
    }
    try {
        if (n <= options.denseLimit && counter.allocate(n)) {
            const size_t side = static_cast<size_t>(n);
            for (size_t x = 0; x < pairs.size(); x += 2)
                counter.matrix[static_cast<size_t>(pairs[x]) * side + static_cast<size_t>(pairs[x + 1])] = 1;
        } else {
            counter.sizeWithoutMatrix(n);
            counter.links = buildLinkTable(n, std::move(pairs), options.threads);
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
