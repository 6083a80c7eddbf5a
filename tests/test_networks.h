// Shared test fixtures: random networks, an independent motif census, temporary
// directories and runs of the built binary.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/velquor3.h"

namespace velquor::testing {

// A dense network as a test builds it: n x n bytes, non-zero at i * n + j for i -> j.
struct Net {
    int n = 0;
    std::vector<uint8_t> bytes;
    uint8_t& at(int i, int j) { return bytes[static_cast<size_t>(i) * n + j]; }
    uint8_t at(int i, int j) const { return bytes[static_cast<size_t>(i) * n + j]; }
};

// Each ordered pair linked with probability p; self-links with probability `selfP`;
// link bytes drawn from 1..255 when oddBytes, else 1.
Net randomNet(std::mt19937_64& rng, int n, double p, double selfP = 0.0, bool oddBytes = false);

// Net from link pairs on nodes 0..n-1.
Net netFromLinks(int n, const std::vector<std::pair<int, int>>& links);

// Sizes `counter` for net.n nodes and copies the bytes into its matrix.
void fillCounter(Velquor3& counter, const Net& net);

// The 13 class counts found by relabelling each triple's six link bits into its
// smallest code: shares no table with the census.
std::array<int64_t, 13> oracleClasses(const Net& net);

// The class counts of a counter as an array, for comparisons.
std::array<int64_t, 13> classesOf(const Velquor3& counter);

// A fresh empty directory under the system's temporary directory, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// The network as a link-list text (one "i TAB j" line per link) and as a matrix text.
std::string linkListText(const Net& net);
std::string matrixText(const Net& net);

// Runs the built velquor binary with `args` in directory `cwd`, with an environment
// variable setting when `env` is not empty ("NAME=value").
struct RunResult {
    int status = 0;      // exit status 0..255, or 128 + the signal that ended the run
    std::string output;  // standard output (and standard error when merged)
};
RunResult runVelquor(const std::string& cwd, const std::vector<std::string>& args, const std::string& env = "");

// What else a run of the binary is given besides its arguments.
struct RunSetup {
    std::vector<std::string> env;  // "NAME=value" settings added to the environment
    int64_t fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes (as ulimit -f sets it); -1 keeps it
    int64_t memoryLimit = -1;      // RLIMIT_AS in bytes (as ulimit -v sets it); -1 keeps it
    int64_t stackLimit = -1;       // RLIMIT_STACK in bytes, which sizes new threads' stacks
    int processors = 0;            // run on the first n allowed processors only; 0 on all
    bool mergeErrors = false;      // standard error into `output` too
    std::string program;           // the program to run; empty for the velquor binary
};
RunResult runVelquor(const std::string& cwd, const std::vector<std::string>& args, const RunSetup& setup);

// Every file and directory below `dir`, as paths relative to it.
std::set<std::string> listing(const std::string& dir);

// Whether `line` is a log line of `message`: ctime's stamp of some moment, ": ", the
// message and a line feed.
bool isLogLine(const std::string& line, const std::string& message);

// The path of a file in the tests' own data folder.
std::string testData(const std::string& name);

}  // namespace velquor::testing
