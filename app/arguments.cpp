// The command-line table (see arguments.h).
#include "app/arguments.h"

#include <cstring>

namespace velquor {

Arguments parseArguments(int argc, const char* const* argv) {
    Arguments args;
    if (argc < 2) {
        args.missing = true;
        return args;
    }
    if (std::strcmp(argv[1], "-info") == 0) {
        args.info = true;
        return args;
    }
    args.path = argv[1];
    // Example: "velquor net.txt -am -par x" gives argc 5, so the path is kept while matrixMode and
    // parallelMode both stay false.
    if (argc > 4) return args;
    // Each flag is tested separately, so a repeated flag such as "-am -am" only sets matrixMode
    // again.
    for (int a = 2; a < argc; ++a) {
        if (std::strcmp(argv[a], "-am") == 0) args.matrixMode = true;
        if (std::strcmp(argv[a], "-par") == 0) args.parallelMode = true;
    }
    return args;
}

}  // namespace velquor
