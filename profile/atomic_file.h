// The outputs of one profile run, put in place together: whole or not at all.
//
// Used by the profile command (run_profile.cpp) for its census, role table, plots and
// covariance table.
// Contract:
//   - Made before any work: resolves every target (through symbolic links), refuses with
//     OutputConflict a target that is the input file or the same file as another target
//     (by device and inode where the file exists, by resolved path where it does not yet),
//     and removes the temporaries a run whose process is gone left beside a target.
//   - A regular file, or a name not taken yet, is written to a temporary file
//     .NAME.tmp-PID-XXXXXX beside the resolved target and renamed over it at commit: a
//     symbolic link stays a link, its target file is replaced. Standard output ("-", or a
//     name for the file standard output is) and anything that is not a regular file (a
//     device, a FIFO, a socket, /dev/fd/N) are kept in memory and written at commit, in one
//     stream, opened for writing and never replaced.
//   - commit() finishes every temporary file first (each write and the close checked),
//     then writes the direct targets, and only then renames: a run that fails before its
//     renames leaves every earlier file byte for byte as it was. A set destroyed without a
//     commit removes its temporaries; so does SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE,
//     after which the process ends by that signal.
//   - The streams throw: running out of memory while a text is made is std::bad_alloc, a
//     failed write is WriteError; never a shorter result.
#pragma once

#include <sys/types.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velquor {

// A write, close or rename that failed: "PATH: what: reason".
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Two outputs naming one file, or an output naming the input: a usage error.
class OutputConflict : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OutputTarget {
    std::string option;  // the option that names it, for messages ("--output")
    std::string path;    // as given; "-" is standard output; empty: not asked for
};

class OutputSet {
public:
    // Plans `targets` of a run reading `inputs` ("-": standard input). Throws OutputConflict.
    OutputSet(const std::vector<OutputTarget>& targets, const std::vector<std::string>& inputs);
    // Removes the temporaries unless committed; does not throw.
    ~OutputSet();
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // The stream of target `index` (in the constructor's order), opened on first use (its
    // temporary file created then). Throws WriteError when the temporary cannot be made.
    std::ostream& stream(size_t index);
    // Opens every target asked for now (each temporary file created), so that a run finds an
    // output it cannot write before it counts anything. Throws WriteError.
    void openAll();
    // Puts every opened target in place (see the head comment). Throws WriteError.
    void commit();

    struct Output;  // one target and its sink (atomic_file.cpp)

private:
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace velquor
