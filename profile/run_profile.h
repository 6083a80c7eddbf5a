// The velquor-profile run sequence: options, reading, counting, writing, messages.
//
// The one place of the profile command that prints (results on standard output or in
// files, messages on standard error) and that chooses the exit status:
//     0 success, 1 a failed run (input, memory, writing), 2 a usage error.
#pragma once

#include "profile/profile_counts.h"

namespace velquor {

// `counts` makes the run's counts (the MPI build passes counts spread over its ranks).
int runProfile(int argc, const char* const* argv, const ProfileCounts& counts = localCounts());

}  // namespace velquor
