// velquor_null_bench: figures of the null model and the significance run on link-list files.
//
//   velquor_null_bench switches [--networks R] [--q Q1,Q2,...] FILE...
//       z-scores of the 13 classes at each Q and 2Q switch trials per link (seed 1), their
//       largest change between Q and 2Q, beside the change between two seeds at the same 2Q
//       (the sampling noise of R networks); the table the default switch count is chosen from.
//   velquor_null_bench speed [--networks R] [--q Q] [--threads T] FILE
//       time of sampleNull + triadMeasure for R networks, per network, and the acceptance rate.
//   velquor_null_bench run [--networks R] FILE
//       one whole significance run at the default switch count on all processors (for
//       /usr/bin/time -v), its z-scores on standard output.
//
// Only this program prints; the library it times never does. Exit status 1 for a wrong command
// line or an unreadable file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/census.h"
#include "core/threads.h"
#include "input/readers.h"
#include "random/significance.h"
#include "timing.h"

namespace velquor {
namespace {

struct Args {
    std::string mode;
    int networks = 100;
    std::vector<double> qs{1, 2, 5, 10, 20};
    int threads = 0;
    std::vector<std::string> files;
};

std::vector<double> parseList(const std::string& text) {
    std::vector<double> values;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        values.push_back(std::atof(text.substr(at, comma - at).c_str()));
        at = comma + 1;
    }
    return values;
}

bool parse(int argc, char** argv, Args& args) {
    if (argc < 3) return false;
    args.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--networks" && hasValue) args.networks = std::atoi(argv[++i]);
        else if (a == "--q" && hasValue) args.qs = parseList(argv[++i]);
        else if (a == "--threads" && hasValue) args.threads = std::atoi(argv[++i]);
        else args.files.push_back(a);
    }
    return !args.files.empty() && args.networks > 0 && !args.qs.empty();
}

std::shared_ptr<const Network> readNetwork(const std::string& path) {
    std::vector<int32_t> pairs;
    int32_t n = 0;
    if (readLinkPairs(path, pairs, n) != ReadOutcome::Filled) return nullptr;
    return buildLinkTable(n, std::move(pairs));
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Significance runAt(const Network& net, double q, uint64_t seed, int networks, int threads) {
    NullOptions opts;
    opts.networks = networks;
    opts.switchesPerLink = q;
    opts.seed = seed;
    opts.threads = threads;
    return significance(net, opts);
}

// Largest |a.z - b.z| over the classes where both are defined.
double largestChange(const Significance& a, const Significance& b) {
    double most = 0;
    for (size_t c = 0; c < a.z.size(); ++c)
        if (a.zDefined[c] && b.zDefined[c]) most = std::max(most, std::fabs(a.z[c] - b.z[c]));
    return most;
}

// Largest |a.z - b.z| / max(1, |b.z|): the change relative to the size of the z-score.
double largestRelativeChange(const Significance& a, const Significance& b) {
    double most = 0;
    for (size_t c = 0; c < a.z.size(); ++c)
        if (a.zDefined[c] && b.zDefined[c])
            most = std::max(most, std::fabs(a.z[c] - b.z[c]) / std::max(1.0, std::fabs(b.z[c])));
    return most;
}

void printZ(const char* label, const Significance& s) {
    std::printf("| %s |", label);
    for (size_t c = 0; c < s.z.size(); ++c) {
        if (s.zDefined[c]) std::printf(" %.2f |", s.z[c]);
        else std::printf(" - |");
    }
    std::printf("\n");
}

int switches(const Args& args) {
    std::printf("R = %d randomised networks, seed 1 (noise: seed 2 at the same 2Q)\n\n", args.networks);
    std::printf("| network | Q | 2Q | max abs dz (Q vs 2Q) | max rel dz | max abs dz (seed 1 vs 2 at 2Q) | max rel dz | seconds |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (const std::string& file : args.files) {
        const auto net = readNetwork(file);
        if (!net) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        for (double q : args.qs) {
            const bench::Clock::time_point start = bench::Clock::now();
            const Significance a = runAt(*net, q, 1, args.networks, args.threads);
            const Significance b = runAt(*net, 2 * q, 1, args.networks, args.threads);
            const Significance noise = runAt(*net, 2 * q, 2, args.networks, args.threads);
            std::printf("| %s | %g | %g | %.3f | %.3f | %.3f | %.3f | %.1f |\n", baseName(file).c_str(), q, 2 * q,
                        largestChange(a, b), largestRelativeChange(a, b), largestChange(noise, b),
                        largestRelativeChange(noise, b), bench::secondsSince(start));
            std::fflush(stdout);
        }
    }
    return 0;
}

int speed(const Args& args) {
    const auto net = readNetwork(args.files[0]);
    if (!net) return 1;
    const double q = args.qs[0];
    NullOptions opts;
    opts.switchesPerLink = q;
    opts.threads = args.threads;
    SwitchStats stats;
    randomiseNetwork(*net, 1, 0, q, &stats);
    const std::clock_t cpuStart = std::clock();
    const double seconds = bench::timeOnce([&] { sampleNull(*net, opts, 0, args.networks, triadMeasure); });
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("velquor %s: %d networks, %g switches per link (%llu trials each, %.1f%% accepted), %d threads: "
                "%.3f s, %.2f ms per network (processor time %.2f ms per network)\n",
                baseName(args.files[0]).c_str(), args.networks, q, static_cast<unsigned long long>(stats.trials),
                100.0 * static_cast<double>(stats.accepted) / static_cast<double>(std::max<uint64_t>(1, stats.trials)),
                args.threads, seconds, 1000 * seconds / args.networks, 1000 * cpu / args.networks);
    return 0;
}

int run(const Args& args) {
    const auto net = readNetwork(args.files[0]);
    if (!net) return 1;
    NullOptions opts;
    opts.networks = args.networks;
    const double seconds = bench::timeOnce([&] {
        const Significance s = significance(*net, opts);
        printZ("z", s);
    });
    std::printf("%d networks at %g switches per link on %d threads: %.2f s\n", args.networks, opts.switchesPerLink,
                availableProcessors(), seconds);
    return 0;
}

}  // namespace
}  // namespace velquor

int main(int argc, char** argv) {
    velquor::Args args;
    if (!velquor::parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: velquor_null_bench switches|speed|run [--networks R] [--q Q,...] [--threads T] FILE...\n");
        return 1;
    }
    if (args.mode == "switches") return velquor::switches(args);
    if (args.mode == "speed") return velquor::speed(args);
    if (args.mode == "run") return velquor::run(args);
    std::fprintf(stderr, "unknown mode %s\n", args.mode.c_str());
    return 1;
}
