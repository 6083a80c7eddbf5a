// velquor_bench: timings of the census on link-list files and on generated networks.
//
//   velquor_bench files [options] FILE...
//   velquor_bench generate [options] DIR
//   velquor_bench whole [--runs N] [--par] [--work-dir DIR] VELQUOR_BINARY FILE
//   velquor_bench power-law NODES LINKS SEED FILE
//
// Exit status 0 when every count agreed and every phase ran, 2 when counts disagree or a
// phase failed, 1 for a wrong command line.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/diagnostics.h"
#include "file_bench.h"
#include "generators.h"
#include "processes.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace velquor::bench;

namespace {

const char* const kUsage =
    "usage:\n"
    "  velquor_bench files [options] FILE...\n"
    "      read, count, parallel count, write and walk each link-list file\n"
    "  velquor_bench generate [options] [--write-only] DIR\n"
    "      write the generated networks into DIR, then benchmark them as 'files' does\n"
    "  velquor_bench whole [--runs N] [--par] [--work-dir DIR] VELQUOR_BINARY FILE\n"
    "      whole runs of the velquor binary on FILE (with --par: taking turns with -par)\n"
    "  velquor_bench power-law NODES LINKS SEED FILE\n"
    "      write the power-law network of 'generate' with these sizes and seed to FILE\n"
    "options:\n"
    "  --runs N          runs of every figure, at least 3 (default 3; 5 where a run is under 1 s)\n"
    "  --walk-limit S    run the literal walk only where it is predicted within S seconds (default 120)\n"
    "  --no-walk         never run the walk\n"
    "  --out-dir DIR     directory for the result files of the write phase (default: temp dir)\n";

// Every command-line error ends here: the text goes to stderr, and 1 is the exit status that main
// and the commands return unchanged.
int usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

// Holds the options of all four commands at once; an option that a command does not use is
// accepted and ignored, and ok turns false on any malformed argument.
struct CommandLine {
    BenchOptions options;
    bool writeOnly = false;
    bool parallelToo = false;
    std::string workDir;
    std::vector<std::string> rest;
    bool ok = true;
};

// Reading starts at argv[2], argv[1] being the command; the scratch directory defaults to
// velquor-bench under the system temp directory unless --out-dir replaces it.
CommandLine parse(int argc, char** argv) {
    CommandLine cl;
    cl.options.scratchDir = (fs::temp_directory_path() / "velquor-bench").string();
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        // Consumes the next argument by advancing a, so the loop resumes after the value; with no
        // argument left it marks the line bad and yields an empty string.
        auto value = [&]() -> std::string {
            if (a + 1 >= argc) {
                cl.ok = false;
                return "";
            }
            return argv[++a];
        };
        if (arg == "--runs") {
            cl.options.minRuns = std::atoi(value().c_str());
            // A non-number reads as 0 through atoi, so "--runs x" is rejected just like "--runs
            // 2".
            if (cl.options.minRuns < 3) cl.ok = false;
        } else if (arg == "--walk-limit") {
            cl.options.walkLimit = std::atof(value().c_str());
        } else if (arg == "--no-walk") {
            cl.options.walk = false;
        } else if (arg == "--out-dir") {
            cl.options.scratchDir = value();
        } else if (arg == "--write-only") {
            cl.writeOnly = true;
        } else if (arg == "--par") {
            cl.parallelToo = true;
        } else if (arg == "--work-dir") {
            cl.workDir = value();
        } else if (arg.rfind("--", 0) == 0) {
            cl.ok = false;
        } else {
            cl.rest.push_back(arg);
        }
    }
    return cl;
}

// Errors from creating the scratch directory are ignored; every file is benchmarked even after one
// fails, all tables print first, then each failure is named on stderr, and any failure gives exit
// status 2.
int benchFiles(const std::vector<std::string>& paths, const BenchOptions& options) {
    std::error_code error;
    fs::create_directories(options.scratchDir, error);
    std::vector<FileFigures> all;
    for (const std::string& path : paths) all.push_back(benchFile(path, options));
    printTables(all, stdout);
    int failed = 0;
    for (const FileFigures& f : all)
        if (!f.failure.empty()) {
            std::fprintf(stderr, "FAILED: %s: %s\n", f.path.c_str(), f.failure.c_str());
            ++failed;
        }
    return failed ? 2 : 0;
}

// powerLaw selects which size field applies: links for a power-law network, p for an Erdos-Renyi
// one; the other field is 0 in every recipe.
struct Recipe {
    const char* name;
    bool powerLaw;
    int32_t nodes;
    uint64_t links;  // power law
    double p;        // Erdos-Renyi
    uint64_t seed;
};

// Power law: out- and in-degree exponent 2.3, ten links per node on average.
constexpr double kExponent = 2.3;
// Generated, written and then benchmarked in this order, each from its own fixed seed.
const Recipe kRecipes[] = {
    {"powerlaw-1e5.txt", true, 10000, 100000, 0.0, 101},
    {"powerlaw-1e6.txt", true, 100000, 1000000, 0.0, 102},
    {"powerlaw-1e7.txt", true, 1000000, 10000000, 0.0, 103},
    {"er-2000-p0.1.txt", false, 2000, 0, 0.1, 201},
    {"er-2000-p0.3.txt", false, 2000, 0, 0.3, 204},
    {"er-2000-p0.5.txt", false, 2000, 0, 0.5, 202},
    {"er-3000-p0.05.txt", false, 3000, 0, 0.05, 203},
};

// Takes exactly one directory argument; the timing covers generation only, not writing, and a
// write failure returns 2 at once, leaving later recipes ungenerated and nothing benchmarked.
int generate(const CommandLine& cl) {
    if (cl.rest.size() != 1) return usage();
    const fs::path dir = cl.rest[0];
    std::error_code error;
    fs::create_directories(dir, error);
    std::vector<std::string> paths;
    for (const Recipe& recipe : kRecipes) {
        const std::string path = (dir / recipe.name).string();
        PairList pairs;
        const double seconds = timeOnce([&] {
            pairs = recipe.powerLaw ? powerLawNetwork(recipe.nodes, recipe.links, kExponent, recipe.seed)
                                    : randomNetwork(recipe.nodes, recipe.p, recipe.seed);
        });
        if (!writeLinkList(path, pairs)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
        std::fprintf(stderr, "generated %s: %d nodes, %zu links (%.1f s)\n", path.c_str(), recipe.nodes,
                     pairs.size() / 2, seconds);
        paths.push_back(path);
    }
    if (cl.writeOnly) return 0;
    return benchFiles(paths, cl.options);
}

// One power-law network of the generate recipe's exponent, sized and seeded on the command
// line (the large networks of bench/big_networks.sh).
int powerLaw(const CommandLine& cl) {
    if (cl.rest.size() != 4) return usage();
    const long long nodes = std::atoll(cl.rest[0].c_str());
    const unsigned long long links = std::strtoull(cl.rest[1].c_str(), nullptr, 10);
    const unsigned long long seed = std::strtoull(cl.rest[2].c_str(), nullptr, 10);
    // N must lie between 2 and INT32_MAX, and the link count between 1 and N(N-1)/2, the number of
    // unordered node pairs; with NODES 10, LINKS 46 is rejected. atoll yields 0 for a non-number,
    // which fails the first test.
    if (nodes < 2 || nodes > INT32_MAX || links == 0 ||
        links > static_cast<unsigned long long>(nodes) * static_cast<unsigned long long>(nodes - 1) / 2)
        return usage();
    PairList pairs;
    const double seconds =
        timeOnce([&] { pairs = powerLawNetwork(static_cast<int32_t>(nodes), links, kExponent, seed); });
    if (!writeLinkList(cl.rest[3], pairs)) {
        std::fprintf(stderr, "cannot write %s\n", cl.rest[3].c_str());
        return 2;
    }
    std::fprintf(stderr, "generated %s: %lld nodes, %zu links (%.1f s)\n", cl.rest[3].c_str(), nodes,
                 pairs.size() / 2, seconds);
    return 0;
}

// Reads the file as raw bytes; a missing file gives an empty string, which the caller treats as a
// disagreement.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whole runs of the binary. The input is linked into the work directory, so that the
// result file and error.log land there even when the input's own directory is read-only.
int whole(const CommandLine& cl) {
    if (cl.rest.size() != 2) return usage();
    // The binary is named by absolute path, but the input is passed below by bare file name, which
    // resolves only inside the work directory the runs start in.
    const std::string binary = fs::absolute(cl.rest[0]).string();
    const fs::path input = fs::absolute(cl.rest[1]);
    const fs::path work = cl.workDir.empty() ? fs::path(cl.options.scratchDir) / "whole" : fs::path(cl.workDir);
    std::error_code error;
    fs::create_directories(work, error);
    const fs::path link = work / input.filename();
    // When the entry in the work directory already resolves to the input (the input lives there,
    // or an earlier run linked it), nothing is relinked; otherwise any stale entry is removed
    // first. create_symlink clears error on success, so the test below sees only its own failure.
    if (fs::weakly_canonical(link, error) != fs::weakly_canonical(input, error)) {
        fs::remove(link, error);
        fs::create_symlink(input, link, error);
        if (error) {
            std::fprintf(stderr, "cannot link %s into %s: %s\n", input.c_str(), work.c_str(), error.message().c_str());
            return 2;
        }
    }
    // Derived from the link's path, so the result file is looked for in the work directory.
    const fs::path result = velquor::resultPath(link.string());

    const int modes = cl.parallelToo ? 2 : 1;
    Samples seconds[2];
    long peak[2] = {0, 0};
    std::string expected;
    const int runs = cl.options.minRuns;
    for (int r = 0; r < runs; ++r) {
        for (int turn = 0; turn < modes; ++turn) {
            // Alternates which mode runs first in each round: with --par, round 0 runs sequential
            // then -par, and round 1 runs -par then sequential.
            const int mode = (turn + r) % modes;
            std::vector<std::string> argv = {binary, link.filename().string()};
            if (mode == 1) argv.push_back("-par");
            // Removed before each run, so a file left by an earlier run cannot pass as this run's
            // output.
            fs::remove(result, error);
            const ProcessRun run = runProcess(argv, work.string(), true);
            if (!run.started || run.exitStatus != 0) {
                std::fprintf(stderr, "*** whole run FAILED: %s %s%s (exit status %d)\n", binary.c_str(),
                             link.c_str(), mode ? " -par" : "", run.exitStatus);
                return 2;
            }
            const std::string text = fileText(result);
            // The first run's result file becomes the reference; every later run of either mode
            // must match it byte for byte, and an empty result fails even on the first run.
            if (expected.empty()) expected = text;
            if (text.empty() || text != expected) {
                std::fprintf(stderr, "*** whole runs DISAGREE on %s: result file of %s differs\n", link.c_str(),
                             mode ? "-par" : "the sequential run");
                return 2;
            }
            // Samples and peaks are kept per mode, not per turn, so the alternation above does not
            // mix them.
            seconds[mode].add(run.seconds);
            peak[mode] = std::max(peak[mode], run.peakKiB);
        }
    }
    // Peak memory is converted from KiB to MiB; the sequential row gets a closing "-" ratio column
    // only when it is the sole row.
    std::printf("| %s | sequential | %zu | %s | %.1f |", input.filename().c_str(), seconds[0].size(),
                millis(seconds[0]).c_str(), static_cast<double>(peak[0]) / 1024.0);
    std::printf(modes == 2 ? "\n" : " - |\n");
    if (modes == 2)
        std::printf("| %s | -par | %zu | %s | %.1f | seq/par %s |\n", input.filename().c_str(), seconds[1].size(),
                    millis(seconds[1]).c_str(), static_cast<double>(peak[1]) / 1024.0,
                    plain(pairedRatios(seconds[0], seconds[1])).c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

// Options are parsed before the command is recognised, so a malformed option is reported for any
// command; files needs at least one path, and an unknown command gets the usage text.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    CommandLine cl = parse(argc, argv);
    if (!cl.ok) return usage();
    if (command == "files") {
        if (cl.rest.empty()) return usage();
        return benchFiles(cl.rest, cl.options);
    }
    if (command == "generate") return generate(cl);
    if (command == "whole") return whole(cl);
    if (command == "power-law") return powerLaw(cl);
    return usage();
}
