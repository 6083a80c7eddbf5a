// The velquor-profile run sequence (see the header). Every result goes to the run's
// OutputSet, which puts them all in place together at the end, so a run that fails leaves
// every earlier file as it was. Messages are written with write(2) from the text they
// are given, so reporting a failure (running out of memory above all) allocates nothing.
#include "profile/run_profile.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include "core/full_census.h"
#include "core/link_table.h"
#include "core/quad_census.h"
#include "core/roles.h"
#include "input/edge_list.h"
#include "profile/atomic_file.h"
#include "profile/options.h"
#include "profile/plot_svg.h"
#include "profile/report.h"
#include "profile/roles_report.h"
#include "random/significance.h"
#include "velquor_version.h"

namespace velquor {

namespace {

constexpr const char* kProgram = "velquor-profile";

// A failed run: the message (without the program name) and exit status 1.
struct RunFailure {
    std::string message;
};

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

// "velquor-profile: MESSAGE" on standard error, in one write; allocates nothing.
void note(std::string_view message) {
    static const char prefix[] = "velquor-profile: ";
    iovec parts[3] = {{const_cast<char*>(prefix), sizeof prefix - 1},
                      {const_cast<char*>(message.data()), message.size()},
                      {const_cast<char*>("\n"), 1}};
    std::cerr.flush();
    while (writev(2, parts, 3) < 0 && errno == EINTR) {
    }
}

// The message of a run out of memory, ready to write: nothing may be allocated then.
void noteOutOfMemory() {
    static const char message[] = "velquor-profile: not enough memory\n";
    while (write(2, message, sizeof message - 1) < 0 && errno == EINTR) {
    }
}

EdgeList readInput(const ProfileOptions& o) {
    try {
        return readEdgeList(o.input, o.read);
    } catch (const ReadError& e) {
        const std::string where = inputName(o.input) + (e.line() > 0 ? ":" + std::to_string(e.line()) : std::string());
        throw RunFailure{where + ": " + e.what()};
    }
}

// The reader numbers the nodes the file names 0 .. N-1, each of them in a link unless the
// file gave it self-links only or --nodes declared the nodes: without either, its numbering
// is the table's and the build does not renumber.
std::shared_ptr<LinkTable> buildNetwork(EdgeList& edges, const ProfileOptions& o) {
    try {
        if (edges.selfLinks == 0 && o.read.declaredNodes < 0)
            return buildLinkTableCompact(edges.nodeCount, std::move(edges.pairs));
        return buildLinkTable(edges.nodeCount, std::move(edges.pairs));
    } catch (const std::length_error&) {
        throw RunFailure{"more than " + std::to_string(kMaxActiveNodes) + " nodes have links"};
    }
}

char separatorOf(OutputFormat format) { return format == OutputFormat::Csv ? ',' : '\t'; }

// The run's outputs, by their index in its OutputSet.
constexpr size_t kCensusOutput = 0;
constexpr size_t kRolesOutput = 1;
constexpr size_t kPlotOutput = 2;

// The targets of a run in the order of the indexes above; one not asked for is empty.
std::vector<OutputTarget> outputTargets(const ProfileOptions& o) {
    return {{"--output", o.output}, {"--node-roles", o.nodeRoles}, {"--plot", o.plot}};
}

// The progress line of the randomised networks on standard error: done, rate and time
// left, rewritten in place at most five times a second; cleared at the end.
class ProgressLine {
public:
    ProgressLine() : start_(Clock::now()), shownAt_(start_) {}
    void show(int done, int total) {
        const Clock::time_point now = Clock::now();
        if (done < total && shown_ && now - shownAt_ < std::chrono::milliseconds(200)) return;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        char line[160];
        if (rate > 0 && done < total)
            std::snprintf(line, sizeof line, "\r%s: randomised networks %d/%d, %.1f/s, %.0f s left\033[K", kProgram, done,
                          total, rate, (total - done) / rate);
        else
            std::snprintf(line, sizeof line, "\r%s: randomised networks %d/%d\033[K", kProgram, done, total);
        std::cerr << line << std::flush;
        shown_ = true;
        shownAt_ = now;
    }
    ~ProgressLine() {
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_, shownAt_;
    bool shown_ = false;
};

NullOptions nullOptions(const ProfileOptions& o, std::unique_ptr<ProgressLine>& progress) {
    NullOptions null;
    null.networks = o.randomNetworks;
    null.switchesPerLink = o.switchesPerLink;
    null.seed = o.seed;
    null.threads = o.threads;
    if (!o.quiet && isatty(2)) {
        progress = std::make_unique<ProgressLine>();
        null.progress = [&progress](int done, int total) { progress->show(done, total); };
    }
    return null;
}

// The triads' significance; `real` is the network's own 13 class counts.
Significance nullComparison(const ProfileOptions& o, const Network& net, const std::vector<double>& real,
                            const ProfileCounts& counts) {
    std::unique_ptr<ProgressLine> progress;
    return counts.significance(net, real, nullOptions(o, progress));
}

// The 199 connected 4-node class counts (class 1 first) of a network as doubles. One
// thread each: the randomised networks are measured on several threads at once.
std::vector<double> quadConnectedMeasure(const Network& net) {
    const QuadCounts counts = quadCensus(net, 0, 1);
    return std::vector<double>(counts.begin(), counts.begin() + kQuadConnectedClassCount);
}

// The 4-node classes' significance: the null model and statistics of the triads, over
// the connected classes; `real` is the network's own census.
Significance quadNullComparison(const ProfileOptions& o, const Network& net, const QuadCounts& real) {
    std::unique_ptr<ProgressLine> progress;
    return significance(net, nullOptions(o, progress),
                        std::vector<double>(real.begin(), real.begin() + kQuadConnectedClassCount), quadConnectedMeasure);
}

// Distinct links of the table (a mutual pair is two); every pair is in both nodes' lists.
uint64_t linkCount(const Network& net) {
    uint64_t twice = 0;
    for (uint32_t e : net.entries) twice += (e & 3U) == 3U ? 2 : 1;
    return twice / 2;
}

void runQuads(const ProfileOptions& o, EdgeList& edges, OutputSet& outputs) {
    const std::shared_ptr<LinkTable> net = buildNetwork(edges, o);
    QuadCensusReport report{o.input, edges.nodeCount, linkCount(*net),
                            quadCensus(*net, static_cast<uint64_t>(edges.nodeCount), o.threads), nullptr,
                            {o.switchesPerLink, o.seed}};
    Significance significance;
    if (o.randomNetworks > 0) {
        significance = quadNullComparison(o, *net, report.counts);
        report.significance = &significance;
    }
    writeQuadCensus(outputs.stream(kCensusOutput), report, o.format);
    outputs.commit();
}

std::string plotTitle(const ProfileOptions& o, const Significance& s) {
    const std::string name = o.input == "-" ? std::string("standard input") : o.input.substr(o.input.rfind('/') + 1);
    return "Triad significance profile of " + name + " (" + std::to_string(s.networks) + " randomised networks)";
}

void run(const ProfileOptions& o, const ProfileCounts& counts, OutputSet& outputs) {
    EdgeList edges = readInput(o);
    if (edges.selfLinks > 0 && !o.quiet)
        note(inputName(o.input) + ": " + std::to_string(edges.selfLinks) + " self-link line(s) ignored");
    if (o.motifSize == 4) return runQuads(o, edges, outputs);
    const std::shared_ptr<LinkTable> net = buildNetwork(edges, o);
    const CodeCounts codes = counts.codes(*net, o.threads);
    CensusReport report{o.input, fullCensus(*net, edges.nodeCount, codes), nullptr, {o.switchesPerLink, o.seed}};
    if (!o.nodeRoles.empty())
        writeNodeRoles(outputs.stream(kRolesOutput), edges, *net, counts.roles(*net, o.threads), separatorOf(o.format));
    Significance significance;
    if (o.randomNetworks > 0) {
        significance = nullComparison(o, *net, classMeasure(codes), counts);
        report.significance = &significance;
        if (!o.plot.empty())
            outputs.stream(kPlotOutput) << significancePlotSvg(plotTitle(o, significance), significance.profile,
                                                                significance.zDefined);
    }
    writeCensus(outputs.stream(kCensusOutput), report, o.format);
    outputs.commit();
}

int usageError(std::string_view message) {
    static const char hint[] = "Try 'velquor-profile --help' for more information.\n";
    note(message);
    while (write(2, hint, sizeof hint - 1) < 0 && errno == EINTR) {
    }
    return 2;
}

// The status of --help and --version: 0 when standard output took the text whole.
int printed() {
    if (std::cout.flush()) return 0;
    note("standard output: write failed");
    return 1;
}

// The command, every exception of a failed run reported here.
int profileCommand(int argc, const char* const* argv, const ProfileCounts& counts) {
    const ParsedOptions parsed = parseOptions(argc, argv);
    if (!parsed.error.empty()) return usageError(parsed.error);
    const ProfileOptions& o = parsed.options;
    // Counts spread over the ranks of the MPI build cover 3-node motifs only; the 4-node
    // census there would run on rank 0 alone, so it is refused rather than run undistributed.
    if (o.motifSize == 4 && counts.spreadOverRanks)
        return usageError("--size 4 is not available under mpirun (run velquor-profile without it)");
    if (o.help) {
        std::cout << helpText();
        return printed();
    }
    if (o.version) {
        std::cout << kProgram << " (Velquor) " << kVelquorVersionText << '\n';
        return printed();
    }
    // Every target is checked before any work: one naming the input or another output is
    // a usage error, found before the input is read.
    std::unique_ptr<OutputSet> outputs;
    try {
        outputs = std::make_unique<OutputSet>(outputTargets(o), o.input);
    } catch (const OutputConflict& e) {
        return usageError(e.what());
    }
    run(o, counts, *outputs);
    return 0;
}

}  // namespace

int runProfile(int argc, const char* const* argv, const ProfileCounts& counts) {
    // A write past the file size limit (ulimit -f), --help's included, is a failed write
    // with its message, never an end by SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return profileCommand(argc, argv, counts);
    } catch (const RunFailure& f) {
        note(f.message);
    } catch (const WriteError& e) {
        note(e.what());
    } catch (const std::bad_alloc&) {
        noteOutOfMemory();
    } catch (const std::exception& e) {  // a fault of a library below, reported, never a crash
        note(e.what());
    }
    return 1;
}

}  // namespace velquor
