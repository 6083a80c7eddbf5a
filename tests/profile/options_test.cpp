// The option parser as a table of command lines, its usage errors, and the --help text
// against the option table it is made from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "profile/options.h"

namespace velquor {
namespace {

// Builds an argument vector the way main receives one: the program name first, the arguments after
// it, and a null pointer after the last, with argc counting the name but not the null.
ParsedOptions parse(std::vector<std::string> args) {
    // The cases list only the arguments, so the name is put in front here; the default case then
    // expects "net.txt" as the input, not the name.
    args.insert(args.begin(), "velquor-profile");
    std::vector<const char*> argv;
    // The pointers are taken only after the insert, since inserting later could move the strings
    // and leave these pointers dangling.
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return parseOptions(static_cast<int>(args.size()), argv.data());
}

// Each case pairs a command line with a predicate over the options it should give; a predicate may
// check several fields at once, so one line can pin down all the defaults.
TEST(Options, CommandLinesGiveTheirOptions) {
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const ProfileOptions&)> holds;
    };
    const std::vector<Case> cases = {
        {{"net.txt"}, [](const ProfileOptions& o) {
             // With a lone input every other field keeps its default: standard output, TSV,
             // threads 0, delimiter 0 (none given), header detection, declaredNodes -1 (no count
             // declared), motif size 3 and not quiet.
             return o.input == "net.txt" && o.output == "-" && o.format == OutputFormat::Tsv && o.threads == 0 &&
                    o.read.delimiter == 0 && o.read.header == HeaderMode::Detect && o.read.declaredNodes == -1 &&
                    o.motifSize == 3 && !o.quiet;
         }},
        {{"-"}, [](const ProfileOptions& o) { return o.input == "-"; }},
        {{"-o", "out.tsv", "net"}, [](const ProfileOptions& o) { return o.output == "out.tsv"; }},
        {{"net", "--output=x.json", "-fjson"},
         [](const ProfileOptions& o) { return o.output == "x.json" && o.format == OutputFormat::Json; }},
        {{"--format", "csv", "net"}, [](const ProfileOptions& o) { return o.format == OutputFormat::Csv; }},
        {{"-d", "tab", "net"}, [](const ProfileOptions& o) { return o.read.delimiter == '\t'; }},
        {{"-d", "whitespace", "net"}, [](const ProfileOptions& o) { return o.read.delimiter == ' '; }},
        {{"--delimiter=comma", "net"}, [](const ProfileOptions& o) { return o.read.delimiter == ','; }},
        {{"-d;", "net"}, [](const ProfileOptions& o) { return o.read.delimiter == ';'; }},
        {{"--header", "net"}, [](const ProfileOptions& o) { return o.read.header == HeaderMode::Present; }},
        {{"--no-header", "net"}, [](const ProfileOptions& o) { return o.read.header == HeaderMode::Absent; }},
        {{"-n", "100", "net"}, [](const ProfileOptions& o) { return o.read.declaredNodes == 100; }},
        {{"--size", "3", "net"}, [](const ProfileOptions& o) { return o.motifSize == 3; }},
        {{"--size", "4", "net"}, [](const ProfileOptions& o) { return o.motifSize == 4; }},
        {{"--node-roles", "r.tsv", "net"}, [](const ProfileOptions& o) { return o.nodeRoles == "r.tsv"; }},
        {{"--size", "4", "--node-roles", "r.tsv", "net"},
         [](const ProfileOptions& o) { return o.motifSize == 4 && o.nodeRoles == "r.tsv"; }},
        {{"net"}, [](const ProfileOptions& o) {
             // Without -r no randomised networks are made; the seed is 1 and the switch count per
             // link is kDefaultSwitchesPerLink.
             return o.randomNetworks == 0 && o.seed == 1 && o.switchesPerLink == kDefaultSwitchesPerLink && o.plot.empty();
         }},
        {{"-r", "50", "--switches", "2.5", "--seed=99", "--plot", "p.svg", "net"}, [](const ProfileOptions& o) {
             return o.randomNetworks == 50 && o.switchesPerLink == 2.5 && o.seed == 99 && o.plot == "p.svg";
         }},
        {{"-r", "100000000", "--switches", "1e-9", "--seed", "18446744073709551615", "net"},
         [](const ProfileOptions& o) {
             // These are the limits that are still accepted: the error table refuses 100000001
             // networks and a seed of 2^64, one past UINT64_MAX.
             return o.randomNetworks == 100000000 && o.switchesPerLink == 1e-9 && o.seed == UINT64_MAX;
         }},
        {{"--node-roles=-", "-o", "c.tsv", "net"}, [](const ProfileOptions& o) { return o.nodeRoles == "-"; }},
        {{"-t", "3", "-q", "net"}, [](const ProfileOptions& o) { return o.threads == 3 && o.quiet; }},
        {{"--", "-o"}, [](const ProfileOptions& o) { return o.input == "-o" && o.output == "-"; }},
        {{"a", "b", "c"}, [](const ProfileOptions& o) {
             // With several inputs, input holds the first one and inputs holds all of them in
             // order; without -r the null stays None.
             return o.input == "a" && o.inputs == std::vector<std::string>{"a", "b", "c"} && o.null == NullKind::None;
         }},
        {{"-r", "5", "net"}, [](const ProfileOptions& o) { return o.null == NullKind::Switch; }},
        {{"--null", "uman", "--covariance", "c.tsv", "--plot", "p.svg", "net"}, [](const ProfileOptions& o) {
             // The uman null accepts --plot with no -r and leaves randomNetworks at 0, while the
             // error table refuses --plot alone without randomised networks.
             return o.null == NullKind::Uman && o.covariance == "c.tsv" && o.randomNetworks == 0;
         }},
        {{"--null=switch", "-r", "3", "--compare", "h.svg", "a", "-"}, [](const ProfileOptions& o) {
             // A lone "-" counts as an input FILE, so "a" and "-" make the two inputs that
             // --compare needs.
             return o.null == NullKind::Switch && o.compare == "h.svg" && o.inputs.size() == 2;
         }},
        {{"--help"}, [](const ProfileOptions& o) { return o.help; }},
        {{"-V"}, [](const ProfileOptions& o) { return o.version; }},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = parse(c.args);
        // The error is checked first, so a case that fails to parse shows its message rather than
        // only a false predicate.
        EXPECT_EQ(p.error, "") << c.args[0];
        // A predicate cannot be printed, so the failure names the case by its first argument and
        // its argument count.
        EXPECT_TRUE(c.holds(p.options)) << c.args[0] << " ... (" << c.args.size() << " arguments)";
    }
}

// Each case gives a part of the message the user should see; an empty argument list still has the
// program name, so argc is 1.
TEST(Options, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{}, "no input FILE"},
        {{"-", "-"}, "standard input (-) can be read only once"},
        {{"--null", "exact", "net"}, "not one of uman, switch"},
        {{"--null", "switch", "net"}, "--null switch needs randomised networks"},
        {{"--null", "uman", "-r", "5", "net"}, "leave out --random"},
        {{"--null", "uman", "--size", "4", "net"}, "not with --size 4"},
        {{"--covariance", "c.tsv", "-r", "5", "net"}, "--covariance needs the exact null"},
        {{"--compare", "c.svg", "-r", "5", "net"}, "--compare needs two or more input FILEs"},
        {{"--compare", "c.svg", "a", "b"}, "--compare needs randomised networks"},
        {{"--size", "4", "a", "b"}, "several input FILEs are for 3-node motifs only"},
        {{"--node-roles", "r.tsv", "a", "b"}, "--node-roles takes one input FILE"},
        {{"--covariance", "-", "--null", "uman", "net"}, "--covariance - needs the census in a file"},
        {{"--plot", "-", "--compare", "-", "-o", "x", "-r", "2", "a", "b"}, "--plot - and --compare - would share"},
        {{"-x", "net"}, "unknown option -x"},
        {{"--colour", "net"}, "unknown option --colour"},
        {{"net", "-o"}, "needs a value"},
        {{"--format", "xml", "net"}, "not one of tsv, csv, json"},
        {{"-d", "ab", "net"}, "--delimiter"},
        {{"-d", "#", "net"}, "--delimiter"},
        {{"-n", "-1", "net"}, "--nodes"},
        {{"-n", "12x", "net"}, "--nodes"},
        {{"-t", "", "net"}, "--threads"},
        {{"--size", "5", "net"}, "--size"},
        {{"--size", "4", "-r", "5", "--plot", "p.svg", "net"}, "not with --size 4"},
        {{"--node-roles", "-", "net"}, "needs the census in a file"},
        {{"--plot", "p.svg", "net"}, "--plot needs randomised networks"},
        {{"-r", "-5", "net"}, "--random"},
        {{"--switches", "nan", "-r", "5", "net"}, "--switches"},
        {{"--seed", "x", "net"}, "--seed"},
        {{"-r", "100000001", "net"}, "--random"},
        {{"--switches", "0", "-r", "5", "net"}, "--switches"},
        {{"--switches", "1000001", "-r", "5", "net"}, "--switches"},
        {{"--seed", "-1", "net"}, "--seed"},
        {{"--seed", "18446744073709551616", "net"}, "--seed"},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = parse(c.args);
        // A substring match lets the rest of the message change; a parse that gives no error fails
        // here, because a non-empty part is never found in an empty string.
        EXPECT_NE(p.error.find(c.message), std::string::npos) << "got '" << p.error << "', expected " << c.message;
    }
}

// Checks the help text against optionTable, so an option added to the table must also be described
// in the help.
TEST(Options, HelpDescribesEveryOptionOfTheTable) {
    const std::string help = helpText();
    for (const OptionRow& row : optionTable()) {
        // An option that takes an argument is looked for as its long form, one space, then the
        // argument's name.
        std::string form = std::string("--") + row.longName + (row.argument ? std::string(" ") + row.argument : "");
        EXPECT_NE(help.find(form), std::string::npos) << form;
        if (row.shortName != 0) {
            // A short name must come directly before its long name, as in "-x, --long".
            EXPECT_NE(help.find(std::string("-") + row.shortName + ", --" + row.longName), std::string::npos);
        }
    }
    // Each line of the help, counted up to its newline, may have at most 90 characters.
    for (size_t at = 0, end; at < help.size(); at = end + 1) {
        end = help.find('\n', at);
        EXPECT_LE(end - at, 90u) << help.substr(at, end - at);
    }
}

}  // namespace
}  // namespace velquor
