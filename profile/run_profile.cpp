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
#include "core/quad_roles.h"
#include "core/roles.h"
#include "input/edge_list.h"
#include "input/network_file.h"
#include "profile/atomic_file.h"
#include "profile/compare_svg.h"
#include "profile/options.h"
#include "profile/plot_svg.h"
#include "profile/report.h"
#include "profile/roles_report.h"
#include "random/profile_correlation.h"
#include "random/significance.h"
#include "random/uman.h"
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

EdgeList readInput(const ProfileOptions& o, const std::string& input) {
    try {
        EdgeList edges = readNetworkFile(input, o.read);
        if (!o.quiet)
            for (const std::string& text : edges.notes) note(inputName(input) + ": " + text);
        return edges;
    } catch (const ReadError& e) {
        const std::string where = inputName(input) + (e.line() > 0 ? ":" + std::to_string(e.line()) : std::string());
        throw RunFailure{where + ": " + e.what()};
    }
}

// The reader numbers the nodes the file names 0 .. N-1, each of them in a link unless the
// file gave it self-links only or the nodes were declared (--nodes, or a format that
// declares its nodes): without these, its numbering is the table's and the build does not
// renumber.
std::shared_ptr<LinkTable> buildNetwork(EdgeList& edges, const ProfileOptions& o) {
    try {
        if (edges.selfLinks == 0 && o.read.declaredNodes < 0 && !edges.nodesDeclared)
            return buildLinkTableCompact(edges.nodeCount, std::move(edges.pairs), o.threads);
        return buildLinkTable(edges.nodeCount, std::move(edges.pairs), o.threads);
    } catch (const std::length_error&) {
        throw RunFailure{"more than " + std::to_string(kMaxActiveNodes) + " nodes have links"};
    }
}

char separatorOf(OutputFormat format) { return format == OutputFormat::Csv ? ',' : '\t'; }

// The run's outputs, by their index in its OutputSet.
constexpr size_t kCensusOutput = 0;
constexpr size_t kRolesOutput = 1;
constexpr size_t kPlotOutput = 2;
constexpr size_t kCompareOutput = 3;
constexpr size_t kCovarianceOutput = 4;

// The targets of a run in the order of the indexes above; one not asked for is empty.
std::vector<OutputTarget> outputTargets(const ProfileOptions& o) {
    return {{"--output", o.output},   {"--node-roles", o.nodeRoles}, {"--plot", o.plot},
            {"--compare", o.compare}, {"--covariance", o.covariance}};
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

// The progress line of a run, when standard error is a terminal and --quiet is not given;
// null otherwise.
std::unique_ptr<ProgressLine> progressLine(const ProfileOptions& o) {
    return !o.quiet && isatty(2) ? std::make_unique<ProgressLine>() : nullptr;
}

// The randomised networks' options; the progress of this network's networks shows on
// `progress` after the `before` of earlier networks, out of `total` for the whole run.
NullOptions nullOptions(const ProfileOptions& o, ProgressLine* progress, int before, int total) {
    NullOptions null;
    null.networks = o.randomNetworks;
    null.switchesPerLink = o.switchesPerLink;
    null.seed = o.seed;
    null.threads = o.threads;
    if (progress != nullptr)
        null.progress = [progress, before, total](int done, int) { progress->show(before + done, total); };
    return null;
}

// The 4-node classes' significance: the null model and statistics of the triads, over
// the connected classes; `real` is the network's own census.
Significance quadNullComparison(const ProfileOptions& o, const Network& net, const QuadCounts& real,
                                const ProfileCounts& counts) {
    const std::unique_ptr<ProgressLine> progress = progressLine(o);
    return counts.quadSignificance(net, std::vector<double>(real.begin(), real.begin() + kQuadConnectedClassCount),
                                   nullOptions(o, progress.get(), 0, o.randomNetworks));
}

// Distinct links of the table (a mutual pair is two); every pair is in both nodes' lists.
uint64_t linkCount(const Network& net) {
    uint64_t twice = 0;
    for (uint32_t e : net.entries) twice += (e & 3U) == 3U ? 2 : 1;
    return twice / 2;
}

void runQuads(const ProfileOptions& o, const ProfileCounts& counts, EdgeList& edges, OutputSet& outputs) {
    const std::shared_ptr<LinkTable> net = buildNetwork(edges, o);
    QuadCensusReport report{o.input, edges.nodeCount, linkCount(*net),
                            counts.quads(*net, static_cast<uint64_t>(edges.nodeCount), o.threads), nullptr,
                            {o.switchesPerLink, o.seed}};
    if (!o.nodeRoles.empty()) {
        std::vector<uint64_t> roles;
        try {
            roles = counts.quadRoles(*net, o.threads);
        } catch (const std::overflow_error& e) {
            throw RunFailure{std::string("--node-roles: ") + e.what()};
        }
        writeQuadNodeRoles(outputs.stream(kRolesOutput), edges, *net, roles, separatorOf(o.format));
    }
    Significance significance;
    if (o.randomNetworks > 0) {
        significance = quadNullComparison(o, *net, report.counts, counts);
        report.significance = &significance;
    }
    writeQuadCensus(outputs.stream(kCensusOutput), report, o.format);
    outputs.commit();
}

std::string baseName(const std::string& input) {
    return input == "-" ? std::string("standard input") : input.substr(input.rfind('/') + 1);
}

std::string nullName(const ProfileOptions& o) {
    return o.null == NullKind::Uman ? std::string("exact U|MAN null") : std::to_string(o.randomNetworks) + " randomised networks";
}

std::string plotTitle(const ProfileOptions& o) {
    if (o.inputs.size() == 1) return "Triad significance profile of " + baseName(o.input) + " (" + nullName(o) + ")";
    return "Triad significance profiles of " + std::to_string(o.inputs.size()) + " networks (" + nullName(o) +
           (o.null == NullKind::Switch ? " each)" : ")");
}

// One network's census and statistics; the report points into the result, which is never moved.
struct NetworkResult {
    CensusReport report;
    Significance significance;
    UmanSignificance uman;
};

// Reads and counts the network `index` of the run (and writes its roles when asked for).
std::unique_ptr<NetworkResult> countNetwork(const ProfileOptions& o, size_t index, const ProfileCounts& counts,
                                            OutputSet& outputs, ProgressLine* progress) {
    const std::string& input = o.inputs[index];
    EdgeList edges = readInput(o, input);
    if (edges.selfLinks > 0 && !o.quiet)
        note(inputName(input) + ": " + std::to_string(edges.selfLinks) + " self-link line(s) ignored");
    const std::shared_ptr<LinkTable> net = buildNetwork(edges, o);
    const CodeCounts codes = counts.codes(*net, o.threads);
    auto result = std::make_unique<NetworkResult>();
    CensusReport& report = result->report;
    report = {input, fullCensus(*net, edges.nodeCount, codes), nullptr, {o.switchesPerLink, o.seed}, nullptr};
    if (!o.nodeRoles.empty())
        writeNodeRoles(outputs.stream(kRolesOutput), edges, *net, counts.roles(*net, o.threads), separatorOf(o.format));
    if (o.null == NullKind::Switch) {
        const int before = static_cast<int>(index) * o.randomNetworks;
        const int total = static_cast<int>(o.inputs.size()) * o.randomNetworks;
        result->significance = counts.significance(*net, classMeasure(codes), nullOptions(o, progress, before, total));
        report.significance = &result->significance;
    } else if (o.null == NullKind::Uman) {
        result->uman = umanSignificance(report.census);
        result->significance = classSignificance(result->uman);
        report.uman = &result->uman;
        report.significance = &result->significance;
    }
    if (counts.release) counts.release(*net);
    return result;
}

void writePlots(const ProfileOptions& o, const std::vector<CensusReport>& reports, const ProfileCorrelation* k,
                OutputSet& outputs) {
    if (!o.plot.empty()) {
        std::vector<PlotLine> lines;
        for (const CensusReport& r : reports)
            lines.push_back({baseName(r.input), r.significance->profile, r.significance->zDefined});
        outputs.stream(kPlotOutput) << significancePlotSvg(plotTitle(o), lines);
    }
    if (!o.compare.empty()) {
        std::vector<std::string> names;
        for (const CensusReport& r : reports) names.push_back(r.input == "-" ? "standard input" : r.input);
        outputs.stream(kCompareOutput) << correlationHeatmapSvg(
            "Correlation of triad significance profiles (" + nullName(o) + (o.null == NullKind::Switch ? " each)" : ")"),
            names, *k, averageLinkageOrder(k->r));
    }
}

void run(const ProfileOptions& o, const ProfileCounts& counts, OutputSet& outputs) {
    if (o.motifSize == 4) {
        EdgeList edges = readInput(o, o.input);
        if (edges.selfLinks > 0 && !o.quiet)
            note(inputName(o.input) + ": " + std::to_string(edges.selfLinks) + " self-link line(s) ignored");
        return runQuads(o, counts, edges, outputs);
    }
    const std::unique_ptr<ProgressLine> progress = o.null == NullKind::Switch ? progressLine(o) : nullptr;
    std::vector<std::unique_ptr<NetworkResult>> results;
    for (size_t x = 0; x < o.inputs.size(); ++x) results.push_back(countNetwork(o, x, counts, outputs, progress.get()));
    std::vector<CensusReport> reports;
    for (const std::unique_ptr<NetworkResult>& r : results) reports.push_back(r->report);
    std::unique_ptr<ProfileCorrelation> correlation;
    if (o.null != NullKind::None && reports.size() > 1) {
        std::vector<const Significance*> profiles;
        for (const CensusReport& r : reports) profiles.push_back(r.significance);
        correlation = std::make_unique<ProfileCorrelation>(correlateProfiles(profiles));
    }
    writePlots(o, reports, correlation.get(), outputs);
    if (!o.covariance.empty()) writeCovariance(outputs.stream(kCovarianceOutput), reports, separatorOf(o.format));
    if (reports.size() == 1) writeCensus(outputs.stream(kCensusOutput), reports.front(), o.format);
    else writeBatch(outputs.stream(kCensusOutput), reports, correlation.get(), o.format);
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
        outputs = std::make_unique<OutputSet>(outputTargets(o), o.inputs);
    } catch (const OutputConflict& e) {
        return usageError(e.what());
    }
    outputs->openAll();  // an output that cannot be written fails the run before any count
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
