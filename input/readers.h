// The two network readers: a link-list file or an adjacency-matrix file into the master
// counter.
//
// Called by the run sequence with a constructed, unsized counter. A reader either sizes
// and fills the counter and answers Filled, or leaves it unsized and answers why the run
// cannot count; it never prints, logs or ends the process: the run sequence turns the
// outcome into the result file, the log line and the exit status.
//
// Both read the file once, front to back, in blocks (input/text_file.h), so pipes, FIFOs
// and /dev/stdin count as regular files do. Up to `denseLimit` nodes the counter gets a
// dense matrix; a wider network, one whose matrix cannot be had, or any network read with
// denseLimit 0 (the velquor command) is held by its link table alone. Whenever a reader
// has no dense matrix to fill it attaches the link table it builds, and the link-list
// reader always attaches it, so the count never has to scan the matrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/velquor3.h"

namespace velquor {

enum class ReadOutcome {
    Filled,              // the counter is sized and filled: count it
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

struct ReadOptions {
    int32_t denseLimit = kDenseLimit;       // largest N that gets a dense matrix; 0: never
    int threads = 1;                        // threads that parse; 0: all processors
    size_t blockBytes = kReadBlockBytes;    // bytes of one read (tests and the fuzz target set it small)
    size_t maxLineBytes = kMaxLineBytes;    // the line limit
    size_t partBytes = size_t{128} << 10;   // least bytes worth a parse thread (tests set it small)
    uint64_t failAt = UINT64_MAX;           // tests: a read error when reading reaches this byte
};

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, const ReadOptions& options);
ReadOutcome readLinkList(Velquor3& counter, const std::string& path, int32_t denseLimit = kDenseLimit);

// The link-list reader's parse alone: the file's links as source, target pairs in file
// order (links with a negative node number left out) and N, the largest node number plus
// 1. Answers Filled when they are ready, otherwise why the run cannot count. The pairs
// are the same for every thread count and block size.
ReadOutcome readLinkPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount,
                          const ReadOptions& options = ReadOptions());

ReadOutcome readMatrix(Velquor3& counter, const std::string& path, const ReadOptions& options);
ReadOutcome readMatrix(Velquor3& counter, const std::string& path, int32_t denseLimit = kDenseLimit);

}  // namespace velquor
