// velquor_uman_bench: what the exact U|MAN null costs beside the census it needs, in
// processor time (CLOCK_PROCESS_CPUTIME_ID, all threads), on a generated power-law network.
//
//   velquor_uman_bench [--nodes N] [--links L] [--runs R] [--write FILE]
//
// (default 10^6 nodes, 5 x 10^6 links, 11 runs); --write also writes the network as a link
// list, for timing whole velquor-profile runs with and without --null uman (bench/uman_runs.sh).
//
// Each run counts the full census on all processors and then makes the U|MAN statistics of
// it (means, sd, z and the 16 x 16 covariance, exact in GMP); the two are timed one after
// the other in every run and their medians reported with the spread.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/full_census.h"
#include "core/link_table.h"
#include "generators.h"
#include "random/uman.h"
#include "timing.h"

namespace {

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velquor;
    int32_t nodes = 1000000;
    uint64_t links = 5000000;
    int runs = 11;
    const char* write = nullptr;
    for (int x = 1; x + 1 < argc; x += 2) {
        if (std::strcmp(argv[x], "--nodes") == 0) nodes = std::atoi(argv[x + 1]);
        else if (std::strcmp(argv[x], "--links") == 0) links = std::strtoull(argv[x + 1], nullptr, 10);
        else if (std::strcmp(argv[x], "--runs") == 0) runs = std::atoi(argv[x + 1]);
        else if (std::strcmp(argv[x], "--write") == 0) write = argv[x + 1];
    }
    bench::PairList pairs = bench::powerLawNetwork(nodes, links, 2.5, 1);
    if (write != nullptr && !bench::writeLinkList(write, pairs)) {
        std::fprintf(stderr, "cannot write %s\n", write);
        return 1;
    }
    const auto net = buildLinkTable(nodes, std::move(pairs));
    bench::Samples census, uman;
    double check = 0;
    for (int r = 0; r < runs; ++r) {
        double at = processorSeconds();
        const FullCensus full = fullCensus(*net, nodes, 0);
        census.add(processorSeconds() - at);
        at = processorSeconds();
        const UmanSignificance u = umanSignificance(full);
        uman.add(processorSeconds() - at);
        check += u.z[static_cast<size_t>(triadTypeOfClass(5))];  // keeps the work
    }
    std::printf("network: %d nodes, %llu links (power law 2.5, seed 1)\n", nodes, static_cast<unsigned long long>(links));
    std::printf("census, processor time:          %s ms\n", bench::millis(census).c_str());
    std::printf("U|MAN statistics, processor time: %s ms (z of 030T %.6g)\n", bench::millis(uman).c_str(), check / runs);
    return 0;
}
