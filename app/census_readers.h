// The velquor command's readers: a link-list file or an adjacency-matrix file into the
// master counter.
//
// Called by the run sequence (and by tests, benchmarks and the fuzz target) with a
// constructed, unsized counter. A reader either sizes and fills the counter and answers
// Filled, or leaves it unsized and answers why the run cannot count; it never prints,
// logs or ends the process: the run sequence turns the outcome into the result file, the
// log line and the exit status.
//
// The file is parsed by input/ (readLinkPairs, readMatrixPairs) into pairs and N; the
// counter is then filled from the pairs. Up to `denseLimit` nodes the counter gets a dense
// matrix; a wider network, one whose matrix cannot be had, or any network read with
// denseLimit 0 (the velquor command) is held by its link table alone. Whenever a reader
// has no dense matrix to fill it attaches the link table it builds, and the link-list
// reader always attaches it, so the count never has to scan the matrix.
#pragma once

#include <cstdint>
#include <string>

#include "app/velquor3.h"
#include "input/readers.h"

namespace velquor {

ReadOutcome readLinkList(Velquor3& counter, const std::string& path, const ReadOptions& options);
ReadOutcome readLinkList(Velquor3& counter, const std::string& path, int32_t denseLimit = kDenseLimit);

ReadOutcome readMatrix(Velquor3& counter, const std::string& path, const ReadOptions& options);
ReadOutcome readMatrix(Velquor3& counter, const std::string& path, int32_t denseLimit = kDenseLimit);

}  // namespace velquor
