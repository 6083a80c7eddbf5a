// velquor_quad_bench: the 4-node census beside the 3-node census on the same network.
//
//   velquor_quad_bench generate DIR
//       writes powerlaw-1e5.txt and powerlaw-1e7.txt (the recipes of velquor_bench:
//       exponent 2.3, 10 links per node, seeds 101 and 103)
//   velquor_quad_bench time [--runs N] [--threads T] FILE
//       reads FILE once, then N rounds taking turns: countCodes, quadCensus on 1 thread,
//       quadCensus on T threads (default 2); medians [min-max] and per-round ratios
//   velquor_quad_bench roles [--runs N] [--threads T] FILE
//       reads FILE once, then N rounds taking turns: quadCensus and quadRoles on T threads
//       (default 2), processor time of each; medians [min-max] and per-round ratios
//   velquor_quad_bench peak quad|roles|triad [--threads T] FILE
//       one read and one count in this process; its peak resident memory
//
// Exit status 0, 2 when a file cannot be read or written or the thread counts disagree,
// 1 for a wrong command line.
#include <sys/resource.h>

#include <ctime>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/census.h"
#include "core/link_table.h"
#include "core/quad_census.h"
#include "core/quad_roles.h"
#include "generators.h"
#include "input/readers.h"
#include "timing.h"

using namespace velquor;
using namespace velquor::bench;

namespace {

int usage() {
    std::fputs("usage: velquor_quad_bench generate DIR | time [--runs N] [--threads T] FILE |"
               " roles [--runs N] [--threads T] FILE | peak quad|roles|triad [--threads T] FILE\n",
               stderr);
    return 1;
}

long peakKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Loaded {
    std::shared_ptr<LinkTable> net;
    int32_t nodeCount = 0;
    double seconds = 0;
};

bool load(const std::string& path, Loaded& loaded) {
    std::vector<int32_t> pairs;
    const Clock::time_point start = Clock::now();
    if (readLinkPairs(path, pairs, loaded.nodeCount) != ReadOutcome::Filled) return false;
    loaded.net = buildLinkTable(loaded.nodeCount, std::move(pairs));
    loaded.seconds = secondsSince(start);
    return true;
}

int generate(const std::string& dir) {
    struct Recipe {
        const char* name;
        int32_t nodes;
        uint64_t links, seed;
    };
    const Recipe recipes[] = {{"powerlaw-1e5.txt", 10000, 100000, 101}, {"powerlaw-1e7.txt", 1000000, 10000000, 103}};
    for (const Recipe& r : recipes)
        if (!writeLinkList(dir + "/" + r.name, powerLawNetwork(r.nodes, r.links, 2.3, r.seed))) return 2;
    return 0;
}

int timeBoth(const std::string& path, int runs, int threads) {
    Loaded loaded;
    if (!load(path, loaded)) return 2;
    const Network& net = *loaded.net;
    Samples triad, quadOne, quadMany;
    QuadCounts one{}, many{};
    for (int r = 0; r < runs; ++r) {
        triad.add(timeOnce([&] { countCodes(net); }));
        quadOne.add(timeOnce([&] { one = quadCensus(net, static_cast<uint64_t>(loaded.nodeCount), 1); }));
        quadMany.add(timeOnce([&] { many = quadCensus(net, static_cast<uint64_t>(loaded.nodeCount), threads); }));
    }
    std::printf("| %s | %d / %llu | %s | %s | %s | %s | %s |\n", path.c_str(), net.activeCount(),
                static_cast<unsigned long long>(net.linkedPairs()), millis(triad).c_str(), millis(quadOne).c_str(),
                millis(quadMany).c_str(), plain(pairedRatios(quadOne, triad)).c_str(),
                plain(pairedRatios(quadMany, triad)).c_str());
    return one == many ? 0 : 2;
}

// The processor time (all threads of the process) of one call of work, in seconds.
template <class Work>
double processorTime(Work&& work) {
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return static_cast<double>(b.tv_sec - a.tv_sec) + 1e-9 * static_cast<double>(b.tv_nsec - a.tv_nsec);
}

int timeRoles(const std::string& path, int runs, int threads) {
    Loaded loaded;
    if (!load(path, loaded)) return 2;
    const Network& net = *loaded.net;
    Samples census, roles;
    for (int r = 0; r < runs; ++r) {
        census.add(processorTime([&] { quadCensus(net, static_cast<uint64_t>(loaded.nodeCount), threads); }));
        roles.add(processorTime([&] { quadRoles(net, threads); }));
    }
    std::printf("| %s | %d / %llu | %d threads | census %s | roles %s | roles / census %s |\n", path.c_str(),
                net.activeCount(), static_cast<unsigned long long>(net.linkedPairs()), threads, millis(census).c_str(),
                millis(roles).c_str(), plain(pairedRatios(roles, census)).c_str());
    return 0;
}

int peak(const std::string& kind, const std::string& path, int threads) {
    Loaded loaded;
    if (!load(path, loaded)) return 2;
    const long before = peakKiB();
    const double seconds = timeOnce([&] {
        if (kind == "quad")
            quadCensus(*loaded.net, static_cast<uint64_t>(loaded.nodeCount), threads);
        else if (kind == "roles")
            quadRoles(*loaded.net, threads);
        else
            countCodes(*loaded.net);
    });
    const long after = peakKiB();
    const double links = static_cast<double>(loaded.net->entries.size());  // directed entries: 2 per pair
    std::printf("| %s | %s | read %.2f s | count %.2f s | peak after reading %.0f MiB | peak %.0f MiB |"
                " %.1f bytes per linked pair, %.1f above the read | peak %ld KiB, %ld after reading |\n",
                path.c_str(), kind.c_str(), loaded.seconds, seconds, static_cast<double>(before) / 1024.0,
                static_cast<double>(after) / 1024.0, static_cast<double>(after) * 1024.0 / (links / 2),
                static_cast<double>(after - before) * 1024.0 / (links / 2), after, before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int runs = 3, threads = 2;
    std::vector<std::string> rest;
    for (size_t x = 0; x < args.size(); ++x) {
        if (args[x] == "--runs" && x + 1 < args.size()) runs = std::atoi(args[++x].c_str());
        else if (args[x] == "--threads" && x + 1 < args.size()) threads = std::atoi(args[++x].c_str());
        else rest.push_back(args[x]);
    }
    if (rest.size() == 2 && rest[0] == "generate") return generate(rest[1]);
    if (rest.size() == 2 && rest[0] == "time" && runs > 0) return timeBoth(rest[1], runs, threads);
    if (rest.size() == 2 && rest[0] == "roles" && runs > 0) return timeRoles(rest[1], runs, threads);
    if (rest.size() == 3 && rest[0] == "peak" && (rest[1] == "quad" || rest[1] == "roles" || rest[1] == "triad"))
        return peak(rest[1], rest[2], threads);
    return usage();
}
