// The command line as data: which input path, input mode and counting mode a run uses.
//
// Pure: parseArguments reads the argument strings and never prints. Every comparison is
// with the whole argument, exact and case-sensitive. The first argument is the input
// path (even when it looks like a flag), unless it is exactly "-info"; one or two further
// arguments may be "-am" (matrix mode) and "-par" (parallel mode) in either order, and
// any other word there is ignored; with four or more arguments after the program name no
// flag is looked at.
#pragma once

#include <string>

namespace velquor {

struct Arguments {
    bool missing = false;       // no argument after the program name
    bool info = false;          // first argument "-info": print the banner only
    std::string path;           // the input path
    bool matrixMode = false;    // "-am"
    bool parallelMode = false;  // "-par"
};

Arguments parseArguments(int argc, const char* const* argv);

}  // namespace velquor
