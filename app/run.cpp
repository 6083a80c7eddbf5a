// The run sequence: parse the command line, read, count, write, report.
//
// The outcome table of a run lives here and only here: a reader answers why it could
// not fill the counter, and this file decides what that means for the result file, the
// log line and the exit status. Each run logs at most one line.
#include "app/run.h"

#include <cstdio>
#include <memory>
#include <new>

#include "app/arguments.h"
#include "app/diagnostics.h"
#include "input/readers.h"
#include "parallel/parallel_census.h"

namespace velquor {

namespace {

constexpr int kFailure = -1;

struct Outcome {
    ReadOutcome read;
    bool writeZeros;      // write the result file of 13 zero counts
    const char* message;  // logged after the result file, or alone; null for none
    int status;
};

constexpr Outcome kOutcomes[] = {
    {ReadOutcome::TooFewLinks, true, "Warning: not enough links detected!", 0},
    {ReadOutcome::TooFewNodes, true, "Warning: not enough nodes detected!", 0},
    {ReadOutcome::TooFewColumns, true, nullptr, 0},
    {ReadOutcome::CannotOpen, false, "Error opening file!", kFailure},
    {ReadOutcome::ReadFailed, false, "Error reading file!", kFailure},
    {ReadOutcome::NoMemory, false, "Error: not enough memory!", kFailure},
    {ReadOutcome::NodeNumberTooLarge, false, "Error: node number too large!", kFailure},
    {ReadOutcome::TooManyNodes, false, "Error: too many nodes!", kFailure},
};

const char* const kWriteFailed = "Error writing result file!";

void printBanner() {
    const Velquor3 census;
    std::printf("\n\n\tVelquor\n\t\tversion: %.01f\n", census.version());
    std::puts("\t\tby the Velquor developers: 3-node motif census of directed networks");
    std::puts("\t\tdocumentation: README.md of the Velquor sources");
    std::puts("");
}

// Ends a run whose reader did not fill the counter.
int endEarly(const Velquor3& counter, const std::string& path, ReadOutcome read) {
    for (const Outcome& outcome : kOutcomes) {
        if (outcome.read != read) continue;
        if (outcome.writeZeros && !writeMotifFile(counter, path)) {
            logError(kWriteFailed);
            return kFailure;
        }
        if (outcome.message) logError(outcome.message);
        return outcome.status;
    }
    return kFailure;
}

}  // namespace

int runVelquor(int argc, const char* const* argv) {
    const Arguments args = parseArguments(argc, argv);
    if (args.missing) {
        logError("Not enough input arguments!");
        return kFailure;
    }
    if (args.info) {
        printBanner();
        return 0;
    }
    auto counter = std::make_unique<Velquor3>();
    const ReadOutcome read = args.matrixMode ? readMatrix(*counter, args.path) : readLinkList(*counter, args.path);
    if (read != ReadOutcome::Filled) return endEarly(*counter, args.path, read);
    try {
        if (args.parallelMode)
            countParallel(*counter);
        else
            counter->countAll();
    } catch (const std::bad_alloc&) {
        logError("Error: not enough memory!");
        return kFailure;
    }
    if (!writeMotifFile(*counter, args.path)) {
        logError(kWriteFailed);
        return kFailure;
    }
    counter->release();
    return 0;
}

}  // namespace velquor
