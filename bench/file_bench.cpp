// The benchmark of one link-list file (see file_bench.h).
//
// Order of the phases: read (the real reader, its parse alone, the
// comparison reader and wc -l taking turns), one untimed check that the parallel census agrees with the sequential one,
// the timed counts (sequential and parallel taking turns, each checked), the result file,
// and last the literal walk: first a short walk over the lowest first nodes to measure
// its speed and to compare its codes with the engine's on the same triples, then whole
// walks where they are predicted to end within the limit, each compared code by code.
#include "file_bench.h"

#include "core/threads.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/census_readers.h"
#include "app/diagnostics.h"
#include "app/parallel_census.h"
#include "app/velquor3.h"
#include "baseline_reader.h"
#include "core/link_table.h"
#include "processes.h"

namespace velquor::bench {

namespace {

// Gives the enumerator's own name for the failure messages of readPhase, and "?" for a value
// outside the listed cases.
const char* outcomeName(ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::Filled: return "Filled";
        case ReadOutcome::TooFewLinks: return "TooFewLinks";
        case ReadOutcome::TooFewNodes: return "TooFewNodes";
        case ReadOutcome::TooFewColumns: return "TooFewColumns";
        case ReadOutcome::CannotOpen: return "CannotOpen";
        case ReadOutcome::ReadFailed: return "ReadFailed";
        case ReadOutcome::NoMemory: return "NoMemory";
        case ReadOutcome::NodeNumberTooLarge: return "NodeNumberTooLarge";
        case ReadOutcome::TooManyNodes: return "TooManyNodes";
    }
    return "?";
}

// Only the first reason is kept in f.failure, but every call still prints to stderr. Each phase
// returns right after calling this, and benchFile checks f.failure after each phase, so nothing
// later runs on a file that has failed.
void fail(FileFigures& f, const std::string& why) {
    if (f.failure.empty()) f.failure = why;
    std::fprintf(stderr, "\n*** COUNTS OR RUN FAILED on %s: %s ***\n\n", f.path.c_str(), why.c_str());
}

// Differences of two 512-code tables, at most a dozen of them spelled out.
std::string codeDifferences(const uint64_t* expected, const uint64_t* got, const char* expectedName,
                            const char* gotName) {
    std::string text;
    int shown = 0, total = 0;
    // Every differing code counts towards the total, but only the first twelve are spelled out:
    // with 20 differences the text reads "20 of 512 codes differ:" followed by twelve entries.
    for (int code = 0; code < 512; ++code) {
        if (expected[code] == got[code]) continue;
        ++total;
        if (shown++ < 12) {
            char line[160];
            std::snprintf(line, sizeof line, " code %d: %s %" PRIu64 ", %s %" PRIu64 ";", code, expectedName,
                          expected[code], gotName, got[code]);
            text += line;
        }
    }
    return std::to_string(total) + " of 512 codes differ:" + text;
}

// Classes are printed from 1 to 13 (index plus one), with fixed labels, so the sequential counts
// must be passed first. The result is empty when all 13 agree.
std::string motifDifferences(const int64_t* expected, const int64_t* got) {
    std::string text;
    for (int c = 0; c < 13; ++c)
        if (expected[c] != got[c])
            text += " class " + std::to_string(c + 1) + ": sequential " + std::to_string(expected[c]) +
                    ", parallel " + std::to_string(got[c]) + ";";
    return text;
}

// The tables are equal only when all ten listed fields agree, the node count and each array of the
// table alike.
bool sameTable(const LinkTable& a, const LinkTable& b) {
    return a.nodeCount == b.nodeCount && a.nodeIds == b.nodeIds && a.start == b.start &&
           a.lowerCount == b.lowerCount && a.entries == b.entries && a.bitWords == b.bitWords &&
           a.bitRows == b.bitRows && a.hubOf == b.hubOf && a.hubWords == b.hubWords && a.hubRows == b.hubRows;
}

// Times four readers against the same file: the real reader into a fresh counter, readLinkPairs
// (its parse alone), the comparison reader, and wc -l. It then checks that they agree and that the
// comparison reader's pairs build the same link table.
void readPhase(FileFigures& f, const BenchOptions& options, std::unique_ptr<Velquor3>& counter) {
    BaselineRead base;
    std::vector<int32_t> pairs;
    int32_t pairsN = 0;
    int runs = options.minRuns;
    for (int r = 0; r < runs; ++r) {
        // Rotate the order of the four readers from run to run.
        for (int turn = 0; turn < 4; ++turn) {
            // The starting reader shifts by one each run: run 0 goes 0,1,2,3 and run 1 goes
            // 1,2,3,0. No reader is always first to touch the file.
            const int which = (turn + r) % 4;
            if (which == 3) {
                ReadOutcome outcome = ReadOutcome::Filled;
                f.pairsOnly.add(timeOnce([&] { outcome = readLinkPairs(f.path, pairs, pairsN); }));
                if (outcome != ReadOutcome::Filled) {
                    fail(f, std::string("readLinkPairs answered ") + outcomeName(outcome));
                    return;
                }
                continue;
            }
            if (which == 0) {
                // Each timed read fills a new empty counter. The caller's counter is replaced only
                // after a successful read, so it ends up holding the last run's result.
                auto fresh = std::make_unique<Velquor3>();
                ReadOutcome outcome = ReadOutcome::Filled;
                f.read.add(timeOnce([&] { outcome = readLinkList(*fresh, f.path); }));
                if (outcome != ReadOutcome::Filled) {
                    fail(f, std::string("readLinkList answered ") + outcomeName(outcome));
                    return;
                }
                counter = std::move(fresh);
            } else if (which == 1) {
                bool opened = false;
                f.baseline.add(timeOnce([&] { opened = readBaseline(f.path, base); }));
                if (!opened) {
                    fail(f, "the comparison reader cannot open the file");
                    return;
                }
            } else {
                // A failing or missing wc is not fatal: its sample is simply left out, so wc may
                // have fewer samples than the other readers.
                const ProcessRun run = runProcess({"wc", "-l", f.path}, "", true);
                if (run.started && run.exitStatus == 0) f.wc.add(run.seconds);
            }
        }
        // Only the real and comparison readers' slowest first times decide how many runs follow;
        // wc and readLinkPairs do not count.
        if (r == 0) runs = runsFor(std::max(f.read.max(), f.baseline.max()), options.minRuns);
    }
    f.lines = base.lines;
    // The pair count from readLinkPairs must equal the comparison reader's node count, and both
    // pair lists must match entry for entry.
    if (pairsN != base.nodeCount || pairs != base.pairs) {
        fail(f, "readLinkPairs and the comparison reader give different pair lists");
        return;
    }
    // Assigning an empty vector releases the pairs' memory before the table builds, which clear()
    // would keep.
    pairs = std::vector<int32_t>();

    // Both readers must see the same links: the table built from the comparison reader's
    // pairs must equal the one the real reader attached. Timing the build shows how much
    // of the read is the table.
    if (!counter->links) {
        fail(f, "readLinkList attached no link table");
        return;
    }
    std::shared_ptr<LinkTable> table;
    for (int r = 0; r < runs; ++r)
        f.tableBuild.add(timeOnce([&] { table = buildLinkTable(base.nodeCount, base.pairs.data(), base.pairs.size() / 2); }));
    if (base.nodeCount != counter->nodeCount || !sameTable(*table, *counter->links)) {
        fail(f, "the comparison reader's links differ from readLinkList's (N " + std::to_string(base.nodeCount) +
                    " against " + std::to_string(counter->nodeCount) + ")");
        return;
    }
    // The figures come from the real reader's counter, now known to match the comparison reader.
    f.nodes = counter->nodeCount;
    f.active = counter->links->activeCount();
    f.linkedPairs = counter->links->linkedPairs();
    // Recorded here because walkPhase runs only when the counter has a dense matrix.
    f.dense = counter->matrix != nullptr;
}

// engineCodes must hold 512 entries, the size of m.codeCounts. It is filled from the first
// countAll and is the reference for every later check: repeated sequential runs, the sum of the
// shares and the walk.
void countPhase(FileFigures& f, const BenchOptions& options, Velquor3& m, uint64_t* engineCodes) {
    // Untimed check first: the parallel census must give the sequential class counts.
    double seqFirst = timeOnce([&] { m.countAll(); });
    std::memcpy(engineCodes, m.codeCounts, sizeof m.codeCounts);
    int64_t motifs[13];
    // The class counts are saved before countParallel overwrites m.motifCounts, so the two
    // censuses can be compared.
    std::memcpy(motifs, m.motifCounts, sizeof motifs);
    const double parFirst = timeOnce([&] { countParallel(m); });
    if (std::memcmp(motifs, m.motifCounts, sizeof motifs) != 0) {
        fail(f, "parallel census differs from countAll:" + motifDifferences(motifs, m.motifCounts));
        return;
    }
    std::copy(motifs, motifs + 13, f.motifs.begin());
    // The processor count is stored here because sharePhase uses it as the number of shares P.
    f.threads = availableProcessors();

    const int runs = runsFor(std::max(seqFirst, parFirst), options.minRuns);
    for (int r = 0; r < runs; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            // Even runs time the sequential count first and odd runs the parallel one. Sequential
            // repeats are checked on all 512 codes; parallel runs only on the 13 classes.
            if ((turn + r) % 2 == 0) {
                f.count.add(timeOnce([&] { m.countAll(); }));
                if (std::memcmp(engineCodes, m.codeCounts, sizeof m.codeCounts) != 0) {
                    fail(f, "countAll gave different codes on a repeated run: " +
                                codeDifferences(engineCodes, m.codeCounts, "first", "repeat"));
                    return;
                }
            } else {
                f.parallel.add(timeOnce([&] { countParallel(m); }));
                if (std::memcmp(motifs, m.motifCounts, sizeof motifs) != 0) {
                    fail(f, "parallel census differs from countAll:" + motifDifferences(motifs, m.motifCounts));
                    return;
                }
            }
        }
    }
}

void writePhase(FileFigures& f, const BenchOptions& options, const Velquor3& m) {
    const std::string target = (std::filesystem::path(options.scratchDir) / f.name).string();
    // At least five writes, whatever minRuns is. Each write goes to the same path in scratchDir,
    // named after the input file.
    const int runs = std::max(options.minRuns, 5);
    for (int r = 0; r < runs; ++r) {
        bool ok = false;
        f.write.add(timeOnce([&] { ok = writeMotifFile(m, target); }));
        if (!ok) {
            fail(f, "writeMotifFile failed for " + resultPath(target));
            return;
        }
    }
}

// The parallel plan's shares counted one after another on one thread: how evenly the
// plan divides the engine's work. Their code counts must add up to the whole count.
void sharePhase(FileFigures& f, const BenchOptions& options, Velquor3& m, const uint64_t* engineCodes) {
    // P is the processor count taken in countPhase.
    const int P = f.threads;
    if (!m.planShares(P)) {
        fail(f, "planShares failed");
        return;
    }
    // One Samples per share, in the plan's share order.
    f.shares.assign(static_cast<size_t>(P), Samples{});
    uint64_t sum[512] = {};
    int runs = options.minRuns;
    for (int r = 0; r < runs; ++r) {
        for (int s = 0; s < P; ++s) {
            f.shares[static_cast<size_t>(s)].add(timeOnce([&] { m.countShare(s); }));
            // Only the first round adds each share's m.codeCounts into sum; later rounds only
            // time.
            if (r == 0)
                for (int code = 0; code < 512; ++code) sum[code] += m.codeCounts[code];
        }
        if (r == 0) {
            double round = 0.0;
            for (const Samples& s : f.shares) round += s.max();
            // The run count comes from one whole round's time, the sum of each share's slowest
            // time.
            runs = runsFor(round, options.minRuns);
        }
    }
    // No return is needed here, as this is the phase's last step.
    if (std::memcmp(sum, engineCodes, sizeof sum) != 0)
        fail(f, "the shares' code counts do not add up to countAll's: " +
                    codeDifferences(engineCodes, sum, "countAll", "sum of shares"));
}

// Sets the counter's one share to first nodes lo .. hi-1, for walkShare and countShare.
void setRange(Velquor3& m, int32_t lo, int32_t hi) {
    // A two-entry bounds array is allocated only when the counter has no share. Otherwise the
    // existing array is overwritten in place. An allocation failure throws bad_alloc.
    if (m.shareCount < 1) {
        std::free(m.shareBounds);
        m.shareBounds = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
        if (!m.shareBounds) throw std::bad_alloc();
        m.shareCount = 1;
    }
    // The bounds go highest first: entry 0 is the exclusive upper bound hi and entry 1 is lo. The
    // failure message in walkPhase reads entry 0 back as the range's end.
    m.shareBounds[0] = hi;
    m.shareBounds[1] = lo;
}

// Walks all triples literally and compares the codes with the engine's. It first estimates the
// cost from a growing partial walk and checks that walk against countShare on the same range. A
// whole walk runs only when its predicted time is within walkLimit.
void walkPhase(FileFigures& f, const BenchOptions& options, Velquor3& m, const uint64_t* engineCodes) {
    const int64_t a = f.active;
    // Worked in double to stay clear of integer overflow: 1000 active nodes give 1000·999·998/6 =
    // 166,167,000 triples. It is set even when the walk does not run, for the report.
    f.walkTriples = static_cast<double>(a) * static_cast<double>(a - 1) * static_cast<double>(a - 2) / 6.0;
    if (!options.walk) {
        f.walkNote = "not run";
        return;
    }
    // The walk needs the dense matrix.
    if (!m.matrix) {
        f.walkNote = "skipped: no dense matrix (N above the dense limit)";
        return;
    }
    const LinkTable& table = *m.links;

    // The walk's fixed cost: an empty range still scans for the active nodes.
    Samples scan;
    // The empty range 0..0 times only the fixed active-node scan, as the median of three runs.
    setRange(m, 0, 0);
    for (int r = 0; r < 3; ++r) scan.add(timeOnce([&] { m.walkShare(0); }));
    f.walkScan = scan.median();

    // Walk the lowest first nodes, four times more triples each round, until the walking
    // itself takes a quarter of a second or every triple has been walked.
    // `walked` is the number of triples whose first node is one of the first c active nodes.
    double target = 2e6, work = 0.0, walked = 0.0;
    // c is how many active nodes, taken in table order, serve as first nodes so far.
    int64_t c = 0;
    uint64_t walkCodes[512];
    for (;;) {
        while (c < a && walked < target) {
            const double rest = static_cast<double>(a - 1 - c);
            // Active node c as the first node adds C(a-1-c, 2) triples, one per pair of later
            // active nodes. For a = 5 that adds 6, 3, 1, 0, 0, summing to C(5,3) = 10.
            walked += rest * (rest - 1.0) / 2.0;
            ++c;
        }
        // The range ends just before the node number at position c. Once every active node is
        // taken, the range runs to nodeCount and covers every triple.
        const int32_t hi = c < a ? table.nodeIds[static_cast<size_t>(c)] : m.nodeCount;
        setRange(m, 0, hi);
        const double seconds = timeOnce([&] { m.walkShare(0); });
        work = seconds - f.walkScan;
        if (work >= 0.25 || c >= a) break;
        // Each round asks for four times the triples of the last, starting from 2e6.
        target = walked * 4.0;
    }
    // The walk's codes are saved because countShare overwrites m.codeCounts for the same range.
    std::memcpy(walkCodes, m.codeCounts, sizeof walkCodes);
    m.countShare(0);
    if (std::memcmp(walkCodes, m.codeCounts, sizeof walkCodes) != 0) {
        fail(f, "engine and walk differ on the first-node range 0.." + std::to_string(m.shareBounds[0] - 1) + ": " +
                    codeDifferences(walkCodes, m.codeCounts, "walk", "engine"));
        return;
    }
    f.walkChecked = walked;
    // The clamps keep the rate positive and avoid dividing by zero. Walking 3e7 triples in 0.3 s
    // gives 1e-8 s per triple, so 1.66e11 triples predict about 1660 s plus the scan, far over the
    // default 120 s limit.
    const double perTriple = std::max(work, 1e-9) / std::max(walked, 1.0);
    f.walkPredicted = f.walkScan + perTriple * f.walkTriples;
    if (f.walkPredicted > options.walkLimit) {
        f.walkNote = "skipped: predicted " + number(f.walkPredicted) + " s";
        return;
    }

    int runs = options.minRuns;
    for (int r = 0; r < runs; ++r) {
        // Every whole walk is compared with the engine's 512 codes from countPhase.
        f.walk.add(timeOnce([&] { m.walkAll(); }));
        if (std::memcmp(engineCodes, m.codeCounts, sizeof m.codeCounts) != 0) {
            fail(f, "engine and walk differ: " + codeDifferences(m.codeCounts, engineCodes, "walk", "engine"));
            return;
        }
        if (r == 0) runs = runsFor(f.walk.max(), options.minRuns);
    }
    // The whole triple count is recorded as checked only after every run has matched.
    f.walkChecked = f.walkTriples;
}

}  // namespace

// Runs the phases in order on one counter built by readPhase. Each phase runs only if every
// earlier one passed, and the engine's codes from countPhase feed the share and walk checks. A
// failed file comes back with its figures up to the failure.
FileFigures benchFile(const std::string& path, const BenchOptions& options) {
    FileFigures f;
    f.path = path;
    f.name = std::filesystem::path(path).filename().string();
    std::error_code error;
    // The error_code overload reports a missing or unreadable file through error instead of
    // throwing.
    f.bytes = std::filesystem::file_size(path, error);
    if (error) {
        fail(f, "cannot read the file size: " + error.message());
        return f;
    }
    std::fprintf(stderr, "== %s (%" PRIu64 " bytes)\n", path.c_str(), f.bytes);

    std::unique_ptr<Velquor3> counter;
    readPhase(f, options, counter);
    if (!f.failure.empty()) return f;
    std::fprintf(stderr, "   read %s ms, comparison reader %s ms; N %d, active %d, linked pairs %" PRIu64 "\n",
                 millis(f.read).c_str(), millis(f.baseline).c_str(), f.nodes, f.active, f.linkedPairs);

    uint64_t engineCodes[512];
    countPhase(f, options, *counter, engineCodes);
    if (!f.failure.empty()) return f;
    std::fprintf(stderr, "   count %s ms, parallel %s ms\n", millis(f.count).c_str(), millis(f.parallel).c_str());

    writePhase(f, options, *counter);
    if (!f.failure.empty()) return f;

    sharePhase(f, options, *counter, engineCodes);
    if (!f.failure.empty()) return f;

    walkPhase(f, options, *counter, engineCodes);
    if (!f.failure.empty()) return f;
    // An empty walk sample means the walk was not run, was skipped or was only partly compared.
    // walkNote and walkChecked tell which.
    if (f.walk.empty())
        std::fprintf(stderr, "   walk %s (codes compared on %.3g of %.3g triples)\n", f.walkNote.c_str(), f.walkChecked,
                     f.walkTriples);
    else
        std::fprintf(stderr, "   walk %s ms (predicted %s s)\n", millis(f.walk).c_str(), number(f.walkPredicted).c_str());
    return f;
}

namespace {

Samples throughput(const Samples& seconds, uint64_t bytes) {
    Samples s;
    // Each sample becomes MB/s: 50,000,000 bytes in 0.25 s give 200. A time that is zero or less
    // gives 0 instead of a division.
    for (double t : seconds.values()) s.add(t > 0.0 ? static_cast<double>(bytes) / 1e6 / t : 0.0);
    return s;
}

// Ratio of two figures not taken in pairs: median over median, spread from the extremes.
std::string looseRatio(const Samples& a, const Samples& b) {
    // "-" is printed when either side has no samples or b's smallest value would make the division
    // meaningless.
    if (a.empty() || b.empty() || b.min() <= 0.0) return "-";
    // The bracket is the widest ratio the samples allow: a in [1.8, 2.2] over b in [0.9, 1.1]
    // gives 2 [about 1.64-2.44].
    return number(a.median() / b.median()) + " [" + number(a.min() / b.max()) + "-" + number(a.max() / b.min()) + "]";
}

}  // namespace

// Prints three Markdown tables: phase times, reading throughput and class counts. A failed file
// gets one row with its reason in the first table and is left out of the other two.
void printTables(const std::vector<FileFigures>& files, std::FILE* out) {
    std::fprintf(out,
                 "\n### Phases (ms, median [min-max]; seq/par and walk/engine are ratios; 'shares one by one' is "
                 "countShare of each share of the P-share parallel plan, highest first nodes first, on one thread)\n\n"
                 "| network | N | active | lines | linked pairs | read | count (engine) | parallel count | P "
                 "| seq/par | shares one by one | walk | walk/engine | write | counts checked |\n"
                 "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- | ---: | ---: | ---: | --- |\n");
    for (const FileFigures& f : files) {
        if (!f.failure.empty()) {
            std::fprintf(out, "| %s | FAILED: %s |\n", f.name.c_str(), f.failure.c_str());
            continue;
        }
        std::string checked = "parallel = sequential (13 classes); sum of shares = engine (512 codes)";
        std::string shares;
        // Share times are joined with " + " in plan order.
        for (const Samples& s : f.shares) shares += (shares.empty() ? "" : " + ") + millis(s);
        // The note says whether the walk matched on all triples, on the share given by
        // walkChecked, or was not compared at all.
        if (!f.walk.empty())
            checked += "; walk = engine (512 codes, all triples)";
        else if (f.walkChecked > 0.0)
            checked += "; walk = engine (512 codes) on " + number(100.0 * f.walkChecked / f.walkTriples) + "% of triples";
        const std::string walk = f.walk.empty() ? f.walkNote : millis(f.walk);
        // seq/par uses pairedRatios because the two counts were timed in turns. walk/engine uses
        // looseRatio because the walk and count samples were not taken in pairs.
        std::fprintf(out, "| %s | %d | %d | %" PRIu64 " | %" PRIu64 " | %s | %s | %s | %d | %s | %s | %s | %s | %s | %s |\n",
                     f.name.c_str(), f.nodes, f.active, f.lines, f.linkedPairs, millis(f.read).c_str(),
                     millis(f.count).c_str(), millis(f.parallel).c_str(), f.threads,
                     plain(pairedRatios(f.count, f.parallel)).c_str(), shares.c_str(), walk.c_str(),
                     f.walk.empty() ? "-" : looseRatio(f.walk, f.count).c_str(), millis(f.write).c_str(),
                     checked.c_str());
    }

    std::fprintf(out,
                 "\n### Reading throughput (MB/s, 1 MB = 10^6 bytes; median [min-max], the four readers taking "
                 "turns)\n\n"
                 "| network | MB | readLinkList | readLinkPairs | comparison reader | readLinkList/comparison "
                 "| readLinkPairs/comparison | wc -l | table build of the read (ms) |\n"
                 "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (const FileFigures& f : files) {
        if (!f.failure.empty() || f.read.empty()) continue;
        std::fprintf(out, "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", f.name.c_str(),
                     number(static_cast<double>(f.bytes) / 1e6).c_str(), plain(throughput(f.read, f.bytes)).c_str(),
                     plain(throughput(f.pairsOnly, f.bytes)).c_str(), plain(throughput(f.baseline, f.bytes)).c_str(),
                     plain(pairedRatios(f.baseline, f.read)).c_str(),
                     plain(pairedRatios(f.baseline, f.pairsOnly)).c_str(), plain(throughput(f.wc, f.bytes)).c_str(),
                     millis(f.tableBuild).c_str());
    }

    std::fprintf(out, "\n### Class counts (engine; equal to the parallel census, and to the walk where it ran)\n\n| network |");
    for (int c = 1; c <= 13; ++c) std::fprintf(out, " %d |", c);
    std::fprintf(out, "\n| --- |");
    for (int c = 1; c <= 13; ++c) std::fprintf(out, " ---: |");
    std::fprintf(out, "\n");
    for (const FileFigures& f : files) {
        if (!f.failure.empty() || f.read.empty()) continue;
        std::fprintf(out, "| %s |", f.name.c_str());
        for (int64_t v : f.motifs) std::fprintf(out, " %" PRId64 " |", v);
        std::fprintf(out, "\n");
    }
    // Flushed so the tables are complete in out even if the program stops soon after.
    std::fflush(out);
}

}  // namespace velquor::bench
