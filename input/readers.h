// The two network readers: a link-list file or an adjacency-matrix file into the master
// counter.
//
// Called by the run sequence with a constructed, unsized counter. A reader either sizes
// and fills the counter and answers Filled, or leaves it untouched and answers why the
// run cannot count; it never prints, logs or ends the process: the run sequence turns
// the outcome into the result file, the log line and the exit status.
//
// Both read the file twice, in large blocks. Up to `denseLimit` nodes the counter gets a
// dense matrix; a wider network, or one whose matrix cannot be had, is held by its link
// table alone. The link-list reader always attaches the link table it builds, so the
// count never has to scan the matrix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "census/velquor3.h"

namespace velquor {

enum class ReadOutcome {
    Filled,              // the counter is sized and filled: count it
    TooFewLinks,         // link list of fewer than three lines (or no file)
    TooFewNodes,         // link list whose largest node number is below 3
    TooFewColumns,       // matrix whose first line has fewer than three fields
    CannotOpen,          // matrix file that cannot be opened
    ReadFailed,          // the file could not be read to its end
    NoMemory,            // the working memory could not be had
    NodeNumberTooLarge,  // a node number of 2,147,483,647 or more
    TooManyNodes,        // more active nodes than a link table can hold
};

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, int32_t denseLimit = kDenseLimit);
// The two passes of the link-list reader alone: the file's links as source, target pairs
// (links with a negative node number left out) and N, the largest node number plus 1.
// Answers Filled when they are ready, otherwise why the run cannot count.
ReadOutcome readLinkPairs(const std::string& path, std::vector<int32_t>& pairs, int32_t& nodeCount);
ReadOutcome readMatrix(Velquor3& counter, const std::string& path, int32_t denseLimit = kDenseLimit);

}  // namespace velquor
