// Fixtures of the velquor-profile tests: temporary directories, files, runs of the built
// command with their exit status and both output streams, and small random networks.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace velquor::profiletest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// `content` gzip-compressed (zlib), as a gzip file would hold it.
std::string gzipped(const std::string& content);

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs velquor-profile with `args` (each quoted for the shell); standard input from
// `stdinPath` when not empty, else from /dev/null.
CommandResult runProfileCommand(const std::vector<std::string>& args, const std::string& stdinPath = "");
// Runs a shell command line, capturing both output streams.
CommandResult runShell(const std::string& commandLine);

// A small directed network on nodes 0 .. n-1, self-links included.
struct SmallNet {
    int n = 0;
    std::vector<std::pair<int, int>> links;
};
// Each ordered pair linked with probability p, each node self-linked with probability
// selfP; nodes above `linkedBelow` get no link to another node.
SmallNet randomSmallNet(std::mt19937_64& rng, int n, int linkedBelow, double p, double selfP);

}  // namespace velquor::profiletest
