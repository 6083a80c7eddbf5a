// The velquor-profile run sequence: options, reading, counting, writing, messages.
//
// The one place of the profile command that prints (results on standard output or in
// files, messages on standard error) and that chooses the exit status:
//     0 success, 1 a failed run (input, memory, writing), 2 a usage error.
#pragma once

namespace velquor {

int runProfile(int argc, const char* const* argv);

}  // namespace velquor
