// Runs of other programs from the benchmarks: wc -l beside the readers, and whole runs
// of the velquor binary.
#pragma once

#include <string>
#include <vector>

namespace velquor::bench {

struct ProcessRun {
    bool started = false;
    int exitStatus = -1;    // the program's exit status; -1 when it did not exit normally
    double seconds = 0.0;   // from start to end, on the steady clock
    long peakKiB = 0;       // the program's peak resident set size
};

// Runs argv[0] (searched in PATH when it has no slash) with the given arguments in
// `workDir` (the current directory when empty), its standard output sent to /dev/null
// when `quiet`, and waits for it.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& workDir, bool quiet);

}  // namespace velquor::bench
