// velquor_roles_bench: the per-node role census beside the census it extends.
//
//   velquor_roles_bench [--runs N] [--random NODES P] FILE...
//
// For each link-list file (read once by readLinkPairs, built once by buildLinkTable), and
// for a generated Erdos-Renyi network (every ordered pair linked with probability P, seed
// 1: dense, so the census counts its closed triples over bit rows) when asked, it times, in turns within each run:
// countCodes and countRoles on one thread, then countCodesParallel and countRoles on all processors; the figures are
// medians over the runs (5 by default) with the spread, and the per-run ratios roles / codes. Before timing, the role
// counts are checked against the census: summed over nodes, every role's count is its class count times the nodes of
// the class holding it, and every thread count gives the same counts. Exit status 2 when a check fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/census.h"
#include "core/parallel_count.h"
#include "core/roles.h"
#include "core/threads.h"
#include "generators.h"
#include "input/readers.h"
#include "timing.h"

using namespace velquor;
using namespace velquor::bench;

namespace {

// Role totals over all nodes against the class counts of the census.
bool rolesAgreeWithClasses(const std::vector<uint64_t>& roles, const ClassCounts& classes) {
    std::vector<uint64_t> byRole(kRoleCount, 0);
    for (size_t x = 0; x < roles.size(); ++x) byRole[x % kRoleCount] += roles[x];
    for (int r = 0; r < kRoleCount; ++r) {
        const uint64_t expected = static_cast<uint64_t>(classes[static_cast<size_t>(roleInfo(r).motifClass - 1)]) *
                                  static_cast<uint64_t>(roleOrbitSize(r));
        if (byRole[static_cast<size_t>(r)] != expected) return false;
    }
    return true;
}

int benchNetwork(const std::string& label, int32_t n, std::vector<int32_t>&& pairs, int runs) {
    const auto net = buildLinkTable(n, std::move(pairs));
    const int threads = availableProcessors();
    const CodeCounts codes = countCodes(*net);
    const std::vector<uint64_t> reference = countRoles(*net, 1);
    if (!rolesAgreeWithClasses(reference, classify(codes)) || countRoles(*net, threads) != reference) {
        std::fprintf(stderr, "%s: *** role counts disagree with the census ***\n", label.c_str());
        return 2;
    }
    Samples codesOne, rolesOne, codesAll, rolesAll;
    for (int r = 0; r < runs; ++r) {
        CodeCounts c1, c2;
        std::vector<uint64_t> r1, r2;
        codesOne.add(timeOnce([&] { c1 = countCodes(*net); }));
        rolesOne.add(timeOnce([&] { r1 = countRoles(*net, 1); }));
        codesAll.add(timeOnce([&] { c2 = countCodesParallel(*net, threads); }));
        rolesAll.add(timeOnce([&] { r2 = countRoles(*net, threads); }));
        if (c1 != codes || c2 != codes || r1 != reference || r2 != reference) {
            std::fprintf(stderr, "%s: *** counts changed between runs ***\n", label.c_str());
            return 2;
        }
    }
    std::printf("| %s | %d / %zu | %s | %s | %s | %s | %s | %s |\n", label.c_str(), net->activeCount(),
                static_cast<size_t>(net->linkedPairs()), millis(codesOne).c_str(), millis(rolesOne).c_str(),
                plain(pairedRatios(rolesOne, codesOne), "x").c_str(), millis(codesAll).c_str(),
                millis(rolesAll).c_str(), plain(pairedRatios(rolesAll, codesAll), "x").c_str());
    return 0;
}

int benchFile(const std::string& path, int runs) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    if (readLinkPairs(path, pairs, n) != ReadOutcome::Filled) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return 2;
    }
    return benchNetwork(path.substr(path.rfind('/') + 1), n, std::move(pairs), runs);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, status = 0, randomNodes = 0;
    double randomP = 0.0;
    std::vector<std::string> files;
    for (int x = 1; x < argc; ++x) {
        if (std::strcmp(argv[x], "--runs") == 0 && x + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++x]));
        } else if (std::strcmp(argv[x], "--random") == 0 && x + 2 < argc) {
            randomNodes = std::max(3, std::atoi(argv[++x]));
            randomP = std::atof(argv[++x]);
        } else
            files.emplace_back(argv[x]);
    }
    if (files.empty() && randomNodes == 0) {
        std::fprintf(stderr, "usage: velquor_roles_bench [--runs N] [--random NODES P] FILE...\n");
        return 1;
    }
    std::printf(
        "| network | active nodes / linked pairs | countCodes | countRoles, 1 thread | roles/codes "
        "| countCodesParallel, %d threads | countRoles, %d threads | roles/codes |\n"
        "|---|---|---:|---:|---:|---:|---:|---:|\n",
        availableProcessors(), availableProcessors());
    for (const std::string& f : files) status = std::max(status, benchFile(f, runs));
    if (randomNodes > 0) {
        char label[64];
        std::snprintf(label, sizeof label, "random, %d nodes, p = %g", randomNodes, randomP);
        status =
            std::max(status, benchNetwork(label, randomNodes, bench::randomNetwork(randomNodes, randomP, 1), runs));
    }
    return status;
}
