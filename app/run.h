// One run of the tool: command line in, result file, log line and exit status out.
#pragma once

namespace velquor {

// Runs the tool on the given arguments and returns the exit status: 0 for "-info" and
// for every run that writes its result file, -1 for every failure.
int runVelquor(int argc, const char* const* argv);

}  // namespace velquor
