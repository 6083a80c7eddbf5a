// The two parsers of the velquor command's file formats: a link-list file or an
// adjacency-matrix file into source, target pairs and N.
//
// Called by the census readers of app/census_readers.h (which fill the census object from
// the pairs), and by the tests, benchmarks and the fuzz target. A parser answers Filled
// with the pairs ready, or why the run cannot count; it never prints, logs or ends the
// process.
//
// Both read the file once, front to back, in blocks of whole lines (input/block_source.h),
// so pipes, FIFOs and /dev/stdin count as regular files do; neither inflates gzip (a
// compressed file is read as the bytes it is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "input/block_source.h"

namespace velquor {

enum class ReadOutcome {
    Filled,              // the network is read (the pairs are ready, the counter is filled): count it
    TooFewLinks,         // link list of fewer than three lines (or no file)
    TooFewNodes,         // link list whose largest node number is below 3
    TooFewColumns,       // matrix whose first line has fewer than three fields
    CannotOpen,          // matrix file that cannot be opened
    ReadFailed,          // the file could not be read to its end
    NoMemory,            // the working memory could not be had (or a line beyond the line limit)
    NodeNumberTooLarge,  // a node number of 2,147,483,647 or more
    TooManyNodes,        // more active nodes than a link table can hold
};

// One read: 1 MiB, the size of each read from the file.
constexpr size_t kReadBlockBytes = size_t{1} << 20;
// The longest line a reader holds whole, 256 MiB; a longer line answers NoMemory.
constexpr size_t kMaxLineBytes = size_t{256} << 20;

// Largest node count whose N x N matrix positions fit a signed 32-bit integer.
constexpr int32_t kDenseLimit = 46340;

struct ReadOptions {
    int32_t denseLimit = kDenseLimit;       // largest N that gets a dense matrix (the census readers); 0: never
    int threads = 1;                        // threads that parse; 0: all processors
    size_t blockBytes = kReadBlockBytes;    // bytes of one read (tests and the fuzz target set it small)
    size_t maxLineBytes = kMaxLineBytes;    // the line limit
    size_t partBytes = size_t{128} << 10;   // least bytes worth a parse thread (tests set it small)
    uint64_t failAt = UINT64_MAX;           // tests: a read error when reading reaches this byte
};

// The block source of one parse: blocks of options.blockBytes per parse thread, the
// line limit and the fault seam of `options`, every file read as it is.
inline BlockSourceOptions blockSourceFor(const ReadOptions& options, int threads) {
    BlockSourceOptions source;
    source.blockBytes = options.blockBytes * static_cast<size_t>(threads);
    source.maxLineBytes = options.maxLineBytes;
    source.failAt = options.failAt;
    return source;
}

// A walk's end as the parse's outcome: a read fault answers ReadFailed, a line beyond the
// limit NoMemory; Filled when the walk reached its end or the parse stopped it.
inline ReadOutcome outcomeOf(ReadStatus status) {
    if (status == ReadStatus::Failed) return ReadOutcome::ReadFailed;
    if (status == ReadStatus::LineTooLong) return ReadOutcome::NoMemory;
    return ReadOutcome::Filled;
}

// The frame of both parsers: opens `path` with the block source of `options` (answering
// NoMemory, or `cannotOpen` when it cannot be opened) and answers parse(file), or
// NoMemory when that runs out of memory.
template <class Parse>
ReadOutcome parseFile(const std::string& path, const ReadOptions& options, int threads, ReadOutcome cannotOpen,
                      Parse&& parse) {
    BlockSource file(blockSourceFor(options, threads));
    const OpenStatus opened = file.open(path);
    if (opened == OpenStatus::NoMemory) return ReadOutcome::NoMemory;
    if (opened == OpenStatus::CannotOpen) return cannotOpen;
    try {
        return parse(file);
    } catch (const std::bad_alloc&) {
        return ReadOutcome::NoMemory;
    }
}

// The link-list reader's parse alone: the file's links as source, target pairs in file
// order (links with a negative node number left out) and N, the largest node number plus
// 1. Answers Filled when they are ready, otherwise why the run cannot count. The pairs
// are the same for every thread count and block size.
ReadOutcome readLinkPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount,
                          const ReadOptions& options = ReadOptions());

// The matrix reader's parse alone: each row's links as row, column pairs in row order
// (within a row in column order) and N, the number of fields on the first line. Answers
// Filled when they are ready, otherwise why the run cannot count. The pairs are the same
// for every thread count and block size.
ReadOutcome readMatrixPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount,
                            const ReadOptions& options = ReadOptions());

}  // namespace velquor
