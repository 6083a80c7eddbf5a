// The run sequence: parse the command line, read, count, write, report.
//
// The outcome table of a run lives here and only here: a reader answers why it could
// not fill the counter, and this file decides what that means for the result file, the
// log line and the exit status. Each run logs at most one line.
#include "app/run.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "app/arguments.h"
#include "app/census_readers.h"
#include "app/diagnostics.h"
#include "app/parallel_census.h"
#include "core/threads.h"

namespace velquor {

namespace {

constexpr int kFailure = -1;
constexpr const char* kWriteFailed = "Error writing result file!";
constexpr const char* kNoMemory = "Error: not enough memory!";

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
    {ReadOutcome::NoMemory, false, kNoMemory, kFailure},
    {ReadOutcome::NodeNumberTooLarge, false, "Error: node number too large!", kFailure},
    {ReadOutcome::TooManyNodes, false, "Error: too many nodes!", kFailure},
};

void printBanner() {
    const Velquor3 census;
    std::printf("\n\n\tVelquor\n\t\tversion: %.01f\n", census.version());
    std::puts("\t\tby the Velquor developers: 3-node motif census of directed networks");
    std::puts("\t\tdocumentation: README.md of the Velquor sources");
    std::puts("");
}

// Logs why the result file could not be written; the failure status.
int writeFailed(WriteOutcome outcome) {
    logError(outcome == WriteOutcome::NoMemory ? kNoMemory : kWriteFailed);
    return kFailure;
}

// Ends a run whose reader did not fill the counter.
int endEarly(const Velquor3& counter, const std::string& path, ReadOutcome read) {
    for (const Outcome& outcome : kOutcomes) {
        if (outcome.read != read) continue;
        const WriteOutcome written = outcome.writeZeros ? replaceResultFile(counter, path) : WriteOutcome::Written;
        if (written != WriteOutcome::Written) return writeFailed(written);
        if (outcome.message) logError(outcome.message);
        return outcome.status;
    }
    return kFailure;
}

// The processors -par takes. A thread for which no processor is free waits for one in
// every parallel pass (a run has a few dozen), and each pass waits for its last thread: on
// a busy machine those waits cost more than the threads save unless the run is long. So a
// file below kBusyParallelBytes (about 6 million links; a pipe too) takes only the
// processors that no other task is running on as the run starts (the machine's runnable
// tasks in /proc/loadavg, this one not counted), at least one; a larger file takes all.
// The counts are the same for any thread count.
constexpr uint64_t kBusyParallelBytes = uint64_t{64} << 20;

int parallelThreads(const std::string& path) {
    const int processors = availableProcessors();
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uint64_t>(info.st_size) >= kBusyParallelBytes)
        return processors;
    std::FILE* load = std::fopen("/proc/loadavg", "r");
    if (load == nullptr) return processors;
    double minute = 0, five = 0, fifteen = 0;
    int running = 0, tasks = 0;
    const int fields = std::fscanf(load, "%lf %lf %lf %d/%d", &minute, &five, &fifteen, &running, &tasks);
    std::fclose(load);
    if (fields != 5 || running < 1) return processors;
    return std::clamp(processors - (running - 1), 1, processors);
}

// Reads, counts and writes the result. Throws std::bad_alloc.
int countFile(const Arguments& args) {
    auto counter = std::make_unique<Velquor3>();
    // The count reads the link table alone, so no dense matrix is built. -par parses,
    // builds and counts on its processors (parallelThreads) where the work pays for them:
    // a parse thread takes at least a megabyte, and the build and the count size their
    // threads by their own work, so a small network is read and counted on one thread.
    ReadOptions reading;
    reading.denseLimit = 0;
    reading.threads = args.parallelMode ? parallelThreads(args.path) : 1;
    reading.partBytes = size_t{1} << 20;
    const ReadOutcome read =
        args.matrixMode ? readMatrix(*counter, args.path, reading) : readLinkList(*counter, args.path, reading);
    if (read != ReadOutcome::Filled) return endEarly(*counter, args.path, read);
    // With one processor to take, -par counts as the sequential run does (no work plan).
    if (args.parallelMode && reading.threads > 1)
        countParallel(*counter, reading.threads);
    else
        counter->countAll();
    const WriteOutcome written = replaceResultFile(*counter, args.path);
    return written == WriteOutcome::Written ? 0 : writeFailed(written);
}

}  // namespace

int runVelquor(int argc, const char* const* argv) {
    // A write beyond the file-size limit then fails with EFBIG, which the writers report,
    // instead of ending the process by SIGXFSZ with the result file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    // Memory can run out anywhere, the argument strings and the census object included;
    // whatever cannot be had ends the run with the one memory message.
    try {
        const Arguments args = parseArguments(argc, argv);
        if (args.missing) {
            logError("Not enough input arguments!");
            return kFailure;
        }
        if (args.info) {
            printBanner();
            return 0;
        }
        return countFile(args);
    } catch (const std::bad_alloc&) {
        logError(kNoMemory);
        return kFailure;
    }
}

}  // namespace velquor
