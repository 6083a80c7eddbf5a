// The comparison reader (see baseline_reader.h).
#include "baseline_reader.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "input/fields.h"

namespace velquor::bench {

bool readBaseline(const std::string& path, BaselineRead& out) {
    out = BaselineRead{};
    std::string line;
    {
        // The first pass only counts lines; its stream closes at the end of this block, before the
        // file is opened again for the second pass.
        std::ifstream in(path);
        if (!in) return false;
        while (std::getline(in, line)) ++out.lines;
    }
    std::ifstream in(path);
    if (!in) return false;
    // Two entries per line, so the pushes below never reallocate.
    out.pairs.reserve(2 * out.lines);
    int largest = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = velquor::splitFields(line, '\t');
        if (fields.size() < 2) continue;
        const int s = std::atoi(fields[0].c_str());
        const int t = std::atoi(fields[1].c_str());
        // Taken before the sign test: a line "3\t-1" is dropped, yet it still makes N at least 4.
        largest = std::max(largest, std::max(s, t));
        if (s < 0 || t < 0) continue;
        out.pairs.push_back(s);
        out.pairs.push_back(t);
    }
    // An empty file gives N = 1, since largest starts at 0.
    out.nodeCount = largest + 1;
    return true;
}

}  // namespace velquor::bench
