// velquor_core_bench: the census core's count phase on link-list files, side by side.
//
//   velquor_core_bench [--runs N] FILE...
//   velquor_core_bench --stats FILE      prints "links active-nodes" of FILE and nothing else
//
// For each file (read once by readLinkPairs, built once by buildLinkTable) it times, in
// turns: the count with closed triples listed in index order (the first-node share method
// over all nodes), the whole-network count (degree order where the network has the
// lists), and the parallel count on 1 and on all processors; all four must give the same
// 512 code counts. It then prints the per-range times of one parallel count. Exit status
// 2 when counts disagree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/census.h"
#include "core/parallel_count.h"
#include "core/threads.h"
#include "input/readers.h"
#include "timing.h"

using namespace velquor;
using namespace velquor::bench;

namespace {

int benchFile(const std::string& path, int runs) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    if (readLinkPairs(path, pairs, n) != ReadOutcome::Filled) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return 2;
    }
    const auto net = buildLinkTable(n, std::move(pairs));
    const uint32_t a = static_cast<uint32_t>(net->activeCount());
    const int threads = availableProcessors();
    CodeCounts reference{};
    countCodes(*net, 0, a, reference);
    Samples indexOrder, whole, parallelOne, parallelAll;
    for (int r = 0; r < runs; ++r) {
        CodeCounts c1{}, c2, c3, c4;
        indexOrder.add(timeOnce([&] { countCodes(*net, 0, a, c1); }));
        whole.add(timeOnce([&] { c2 = countCodes(*net); }));
        parallelOne.add(timeOnce([&] { c3 = countCodesParallel(*net, 1); }));
        parallelAll.add(timeOnce([&] { c4 = countCodesParallel(*net, threads); }));
        if (c1 != reference || c2 != reference || c3 != reference || c4 != reference) {
            std::fprintf(stderr, "%s: *** counts disagree ***\n", path.c_str());
            return 2;
        }
    }
    std::printf("| %s | %d / %zu | %s | %s | %s | %s | %s | %s |\n", path.substr(path.rfind('/') + 1).c_str(),
                net->activeCount(), static_cast<size_t>(net->linkedPairs()), millis(indexOrder).c_str(),
                millis(whole).c_str(), plain(pairedRatios(indexOrder, whole), "x").c_str(), millis(parallelOne).c_str(),
                millis(parallelAll).c_str(), plain(pairedRatios(parallelOne, parallelAll), "x").c_str());
    const int ranges = 4 * threads;
    std::vector<double> seconds;
    countCodesParallel(*net, planRanges(*net, ranges), threads, &seconds);
    std::fprintf(stderr, "%s: per-range ms of one parallel count (%d ranges on %d threads):", path.c_str(), ranges,
                 threads);
    for (double s : seconds) std::fprintf(stderr, " %.2f", s * 1000);
    std::fprintf(stderr, "\n");
    return 0;
}

}  // namespace

// The sizes a memory bound is stated in: links read and active nodes.
int printStats(const std::string& path) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    if (readLinkPairs(path, pairs, n) != ReadOutcome::Filled) return 2;
    const size_t links = pairs.size() / 2;
    const auto net = buildLinkTable(n, std::move(pairs));
    std::printf("%zu %d\n", links, net->activeCount());
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--stats") == 0) return printStats(argv[2]);
    int runs = 5, status = 0;
    std::vector<std::string> files;
    for (int x = 1; x < argc; ++x) {
        if (std::strcmp(argv[x], "--runs") == 0 && x + 1 < argc)
            runs = std::max(1, std::atoi(argv[++x]));
        else
            files.emplace_back(argv[x]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: velquor_core_bench [--runs N] FILE...\n");
        return 1;
    }
    std::printf("| network | active nodes / linked pairs | index order | whole count | index/whole | parallel, 1 thread "
                "| parallel, all | 1/all |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
    for (const std::string& f : files) status = std::max(status, benchFile(f, runs));
    return status;
}
