// The command line of velquor-profile as data: the option table, the pure parser that
// turns arguments into ProfileOptions, and the --help text made from the same table, so
// the options parsed and the options described cannot drift apart.
//
// parseOptions never prints and never ends the process: a usage error comes back as a
// message in ParsedOptions::error, for the front end to print with its hint to --help.
#pragma once

#include <string>
#include <vector>

#include "input/edge_list.h"
#include "profile/report.h"
#include "random/significance.h"

namespace velquor {

enum class OptionId {
    Output, Format, InputFormat, Delimiter, Header, NoHeader, Nodes, Ids, Size, NodeRoles,
    Random, Switches, Seed, Plot, Threads, Quiet, Help, Version,
    Null, Covariance, Compare
};

struct OptionRow {
    OptionId id;
    const char* longName;
    char shortName;        // 0: long form only
    const char* argument;  // name of the option's value in --help, or nullptr for a flag
    std::string help;
};

// Every option, in the order --help lists them.
const std::vector<OptionRow>& optionTable();

// The null model of a significance run: none, randomised networks (--random R), or the exact
// U|MAN moments (--null uman).
enum class NullKind { None, Switch, Uman };

struct ProfileOptions {
    std::string input;           // the first FILE; "-" is standard input
    std::vector<std::string> inputs;  // every FILE, in the order given (two or more: a batch)
    std::string output = "-";    // -o FILE; "-" is standard output
    OutputFormat format = OutputFormat::Tsv;
    EdgeListOptions read;
    int motifSize = 3;           // --size: nodes per motif, 3 or 4
    std::string nodeRoles;       // --node-roles FILE, or empty ("-": standard output, with -o)
    int randomNetworks = 0;      // --random R: 0 is no significance
    double switchesPerLink = kDefaultSwitchesPerLink;
    uint64_t seed = 1;
    std::string plot;            // --plot FILE.svg, or empty
    NullKind null = NullKind::None;  // Switch whenever --random R > 0 is given without --null
    std::string covariance;      // --covariance FILE (the U|MAN covariance table), or empty
    std::string compare;         // --compare FILE.svg (the batch's correlation heatmap), or empty
    int threads = 0;             // 0: all processors
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    ProfileOptions options;
    std::string error;  // non-empty: a usage error, one line without the program name
};

// Parses argv[1 .. argc-1] with GNU long options (options and FILE in any order, "--"
// ends the options). --help and --version need no FILE. Pure apart from getopt's own
// state, which it resets before and after use.
ParsedOptions parseOptions(int argc, const char* const* argv);

// The --help text: usage line, one paragraph per option from optionTable(), exit statuses.
std::string helpText();

}  // namespace velquor
