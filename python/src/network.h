// A network as the module holds it: the compact adjacency of core/link_table.h, the
// node count (isolated nodes included) and the names of the nodes in their numbering.
//
// Built by the module's entry points from each kind of input, with the interpreter's
// lock held while Python objects are read and released while the table is built or a
// file is read. Every input's self-links are left out, as the profile command's reader
// leaves them out, so that a network read here and the same network read by
// velquor-profile have the same table (and so the same randomised networks).
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/link_table.h"

namespace velquor {

// Takes the calling thread's block of the C++ runtime's thread-local storage, which the C
// library allocates on demand (at the thread's first exception) and, when it cannot, ends
// the process: every entry point calls it first, while the interpreter had memory to make
// the call, so that running out of memory later raises MemoryError. Does not throw.
inline void claimThreadStorage() { (void)std::uncaught_exceptions(); }

struct PyNetwork {
    std::shared_ptr<const LinkTable> table;
    int64_t nodeCount = 0;
    // Name of each node 0 .. nodeCount-1 (a list), or None for the ids 0 .. nodeCount-1.
    pybind11::object nodes = pybind11::none();
};

// Link columns (see python_input.h). Errors as pairsFromColumns.
PyNetwork networkFromColumns(pybind11::handle sources, pybind11::handle targets, std::optional<int64_t> numNodes);

// Successor lists (igraph's adjacency lists): nodes 0 .. len(lists)-1.
PyNetwork networkFromSuccessorLists(pybind11::handle lists);

// NetworkX's adjacency dict; the nodes are its keys in order.
PyNetwork networkFromAdjacency(pybind11::dict adj);

// A network file as velquor-profile reads it (input/network_file.h): delimiter 0 to
// detect, header -1 to detect, 1 present, 0 absent; numNodes -1 for the names the file
// holds; ids "", "integer" or "label"; format "" (detect) or a name of --input-format.
// The nodes are the file's ids (ints) or labels (strs); the reader's notes are appended
// to `notes`. A malformed file is a ValueError "path:line: reason".
PyNetwork networkFromFile(const std::string& path, char delimiter, int header, int64_t numNodes, const std::string& ids,
                          const std::string& format, pybind11::list notes);

// The table of `pairs` over node numbers 0 .. nodeCount-1, self-links dropped, built on
// `threads` threads (0: all processors). Call without the interpreter's lock. Throws
// std::bad_alloc, std::length_error.
std::shared_ptr<const LinkTable> buildTable(int64_t nodeCount, std::vector<int32_t>&& pairs, int threads = 1);

}  // namespace velquor
