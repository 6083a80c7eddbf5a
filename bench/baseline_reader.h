// The comparison reader for the reading-throughput figures: a link list read the way a
// straightforward program reads it, one std::string per line and per field.
//
// The same result as the real reader's one-pass parse, in two passes: the first counts
// the lines, the second cuts each line with splitFields and reads fields 1 and 2 with
// atoi; lines with fewer than two fields and links with a negative node number are left
// out, and the largest node number gives N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velquor::bench {

struct BaselineRead {
    uint64_t lines = 0;
    int32_t nodeCount = 0;       // largest node number + 1
    std::vector<int32_t> pairs;  // source, target, source, target, ...
};

// False when the file cannot be opened.
bool readBaseline(const std::string& path, BaselineRead& out);

}  // namespace velquor::bench
