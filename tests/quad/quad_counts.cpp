// velquor_quad_counts: the 218 4-node class counts of a link-list file, one line per class
// (number, representative, count, igraph's isoclass number), for the igraph comparisons; and the generated power-law
// networks of bench/generators.h written as link lists.
//
//   velquor_quad_counts FILE [THREADS]
//   velquor_quad_counts --powerlaw NODES LINKS SEED OUT_FILE
//
// Exit status 0 on success, 2 on bad arguments or a file that cannot be read or written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/generators.h"
#include "core/link_table.h"
#include "core/quad_census.h"
#include "input/readers.h"

namespace {

int writePowerLaw(char** argv) {
    const auto nodes = static_cast<int32_t>(std::atol(argv[2]));
    const auto links = static_cast<uint64_t>(std::atoll(argv[3]));
    const auto seed = static_cast<uint64_t>(std::atoll(argv[4]));
    const velquor::bench::PairList pairs = velquor::bench::powerLawNetwork(nodes, links, 2.3, seed);
    return velquor::bench::writeLinkList(argv[5], pairs) ? 0 : 2;
}

int printCounts(const char* path, int threads) {
    std::vector<int32_t> pairs;
    int32_t nodeCount = 0;
    if (velquor::readLinkPairs(path, pairs, nodeCount) != velquor::ReadOutcome::Filled) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    const auto net = velquor::buildLinkTable(nodeCount, std::move(pairs));
    const velquor::QuadCounts counts = velquor::quadCensus(*net, static_cast<uint64_t>(nodeCount), threads);
    for (int k = 0; k < velquor::kQuadClassCount; ++k)
        std::printf("%d\t%s\t%s\t%d\n", k + 1, velquor::quadClass(k).representative.c_str(),
                    velquor::toDecimal(counts[k]).c_str(), velquor::quadClass(k).igraphIsoclass);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--powerlaw") return writePowerLaw(argv);
    if (argc == 2 || argc == 3) return printCounts(argv[1], argc == 3 ? std::atoi(argv[2]) : 0);
    std::fprintf(stderr, "usage: velquor_quad_counts FILE [THREADS] | --powerlaw NODES LINKS SEED OUT_FILE\n");
    return 2;
}
