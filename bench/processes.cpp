// Runs of other programs (see processes.h).
#include "processes.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "timing.h"

namespace velquor::bench {

// Returns a ProcessRun with started false when fork or wait4 fails; otherwise the figures cover
// fork to reap, so the fork and exec costs are counted.
ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& workDir, bool quiet) {
    ProcessRun run;
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which must outlive execvp; the trailing null ends
    // the list as execvp requires.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        // A failed chdir exits with 126 and a failed exec with 127, so both show up as a normal
        // exitStatus, not as started false.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDOUT_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // wait4 fills usage with the reaped child's resources; on Linux ru_maxrss is in KiB.
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = secondsSince(start);
    run.started = true;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

}  // namespace velquor::bench
