// The option table, its parser over getopt_long and the --help text made from it.
#include "profile/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <limits>
#include <string>

#include "velquor_paths.h"

#include "input/network_file.h"

namespace velquor {

namespace {

// Reports a usage error from inside the option handlers; caught in parseOptions.
struct UsageError {
    // The text shown to the user; parseOptions hands it back in ParsedOptions::error.
    std::string message;
};

// Throwing from here lets the name-to-value functions below end without a return.
[[noreturn]] void usage(const std::string& message) { throw UsageError{message}; }

// Takes decimal digits only, after any leading spaces that strtoll skips. "12x" stops at 'x' and
// is refused. Empty text, text beyond long long, and values outside [lo, hi] are refused as well.
int64_t wholeNumber(const OptionRow& row, const char* text, int64_t lo, int64_t hi) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno == ERANGE || value < lo || value > hi)
        usage(std::string("--") + row.longName + ": '" + text + "' is not a whole number from " +
              std::to_string(lo) + " to " + std::to_string(hi));
    return value;
}

// A number above 0 and at most 1e6 (0 switches would leave every randomised network the real
// one: no comparison at all).
double positiveNumber(const OptionRow& row, const char* text) {
    // The negated test also refuses NaN, for which every comparison is false; "inf" and "1e7" fail
    // the upper bound.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*text == '\0' || *end != '\0' || errno == ERANGE || !(value > 0 && value <= 1e6))
        usage(std::string("--") + row.longName + ": '" + text + "' is not a number above 0 and at most 1000000");
    return value;
}

// Any 64-bit unsigned number, written in decimal digits alone (strtoull would take a sign).
uint64_t unsignedNumber(const OptionRow& row, const char* text) {
    // Because the first character must be a digit, "-1", "+1" and " 1" are all refused; values
    // above 2^64 - 1 set ERANGE.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE)
        usage(std::string("--") + row.longName + ": '" + text + "' is not a whole number from 0 to " +
              std::to_string(std::numeric_limits<uint64_t>::max()));
    return static_cast<uint64_t>(value);
}

OutputFormat formatNamed(const std::string& name) {
    if (name == "tsv") return OutputFormat::Tsv;
    if (name == "csv") return OutputFormat::Csv;
    if (name == "json") return OutputFormat::Json;
    usage("--format: '" + name + "' is not one of tsv, csv, json");
}

// Named forms come first; otherwise any single character except "#" and "%" is taken as it stands.
char delimiterNamed(const std::string& name) {
    if (name == "space" || name == " " || name == "whitespace") return ' ';
    if (name == "tab") return '\t';
    if (name == "comma") return ',';
    if (name.size() == 1 && name != "#" && name != "%") return name[0];
    usage("--delimiter: '" + name + "' is not tab, space, whitespace, comma or one character");
}

NullKind nullNamed(const std::string& name) {
    if (name == "switch") return NullKind::Switch;
    if (name == "uman") return NullKind::Uman;
    usage("--null: '" + name + "' is not one of uman, switch");
}

// Calls the two-argument formatNamed, not the one above; it fills `format` and returns false for
// an unknown name.
InputFormat inputFormatNamed(const std::string& name) {
    InputFormat format;
    if (!formatNamed(name, format))
        usage("--input-format: '" + name + "' is not one of auto, edgelist, gml, pajek, graphml, mtx");
    return format;
}

IdMode idsNamed(const std::string& name) {
    if (name == "integer") return IdMode::Integer;
    if (name == "label") return IdMode::Label;
    usage("--ids: '" + name + "' is not integer or label");
}

// kMaxNodes is INT32_MAX - 1. --size accepts only the exact texts "3" and "4", so value[0] - '0'
// is 3 or 4. Each value is range-checked before the cast to int, so the cast cannot overflow.
void apply(const OptionRow& row, const char* value, ProfileOptions& o) {
    constexpr int64_t kMaxNodes = std::numeric_limits<int32_t>::max() - 1;
    switch (row.id) {
        case OptionId::Output: o.output = value; break;
        case OptionId::Format: o.format = formatNamed(value); break;
        case OptionId::InputFormat: o.read.format = inputFormatNamed(value); break;
        case OptionId::Ids: o.read.ids = idsNamed(value); break;
        case OptionId::Delimiter: o.read.delimiter = delimiterNamed(value); break;
        case OptionId::Header: o.read.header = HeaderMode::Present; break;
        case OptionId::NoHeader: o.read.header = HeaderMode::Absent; break;
        case OptionId::Nodes: o.read.declaredNodes = wholeNumber(row, value, 0, kMaxNodes); break;
        case OptionId::Size:
            if (std::string(value) != "3" && std::string(value) != "4")
                usage(std::string("--size: '") + value + "' is not available (3 or 4)");
            o.motifSize = value[0] - '0';
            break;
        case OptionId::NodeRoles: o.nodeRoles = value; break;
        case OptionId::Random: o.randomNetworks = static_cast<int>(wholeNumber(row, value, 0, 100000000)); break;
        case OptionId::Switches: o.switchesPerLink = positiveNumber(row, value); break;
        case OptionId::Seed: o.seed = unsignedNumber(row, value); break;
        case OptionId::Plot: o.plot = value; break;
        case OptionId::Threads: o.threads = static_cast<int>(wholeNumber(row, value, 0, 4096)); break;
        case OptionId::Quiet: o.quiet = true; break;
        case OptionId::Help: o.help = true; break;
        case OptionId::Version: o.version = true; break;
        case OptionId::Null: o.null = nullNamed(value); break;
        case OptionId::Covariance: o.covariance = value; break;
        case OptionId::Compare: o.compare = value; break;
    }
}

// Each long option returns 256 plus its row index, above every short letter, so the two kinds of
// code never clash. The zero row at the end is the terminator getopt_long needs.
std::vector<option> longOptions() {
    std::vector<option> table;
    const std::vector<OptionRow>& rows = optionTable();
    for (size_t x = 0; x < rows.size(); ++x)
        table.push_back({rows[x].longName, rows[x].argument != nullptr ? required_argument : no_argument, nullptr,
                         static_cast<int>(256 + x)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// For the current table this gives ":o:f:d:n:r:t:qhV", with a ':' after each letter that takes a
// value.
std::string shortOptions() {
    std::string s = ":";  // leading ':' : a missing value is reported as ':' apart from '?'
    for (const OptionRow& row : optionTable()) {
        if (row.shortName == 0) continue;
        s += row.shortName;
        if (row.argument != nullptr) s += ':';
    }
    return s;
}

// A long code maps back by its index and a short code by a scan; parseInto deals with '?' and ':'
// before it calls this.
const OptionRow* rowOf(int code) {
    const std::vector<OptionRow>& rows = optionTable();
    if (code >= 256 && code < 256 + static_cast<int>(rows.size())) return &rows[static_cast<size_t>(code - 256)];
    for (const OptionRow& row : rows)
        if (row.shortName != 0 && row.shortName == code) return &row;
    return nullptr;
}

// args ends with a null pointer, so size() - 1 is argc; an index outside 1 .. argc-1 gives an
// empty name.
std::string offending(const std::vector<char*>& args, int at) {
    return at >= 1 && at < static_cast<int>(args.size()) - 1 ? args[static_cast<size_t>(at)] : "";
}

// The null model: switch by default with --random, uman only without it, and the outputs
// that need one.
void checkNull(ProfileOptions& o) {
    // The switch default is applied before the checks, so "--random 10" alone passes and "--null
    // switch" without --random fails.
    if (o.null == NullKind::None && o.randomNetworks > 0) o.null = NullKind::Switch;
    if (o.null == NullKind::Switch && o.randomNetworks == 0) usage("--null switch needs randomised networks (--random R)");
    if (o.null == NullKind::Uman && o.randomNetworks > 0)
        usage("--null uman is exact and makes no randomised networks (leave out --random)");
    if (o.null == NullKind::Uman && o.motifSize == 4) usage("--null uman is for 3-node motifs only (not with --size 4)");
    if (!o.plot.empty() && o.null == NullKind::None)
        usage("--plot needs randomised networks (--random R) or the exact null (--null uman)");
    if (!o.covariance.empty() && o.null != NullKind::Uman) usage("--covariance needs the exact null (--null uman)");
}

// Two or more FILEs are a batch of 3-node censuses compared by their significance profiles.
void checkBatch(const ProfileOptions& o) {
    // Counts "-" among the inputs, since standard input can be read only once.
    const size_t files = o.inputs.size();
    size_t standardInput = 0;
    for (const std::string& in : o.inputs) standardInput += in == "-" ? 1 : 0;
    if (standardInput > 1) usage("standard input (-) can be read only once");
    if (files > 1 && o.motifSize == 4) usage("several input FILEs are for 3-node motifs only (not with --size 4)");
    if (files > 1 && !o.nodeRoles.empty()) usage("--node-roles takes one input FILE");
    if (!o.compare.empty() && files < 2) usage("--compare needs two or more input FILEs");
    if (!o.compare.empty() && o.null == NullKind::None)
        usage("--compare needs randomised networks (--random R) or the exact null (--null uman)");
}

// At most one output on standard output, and "-" for a second output only beside -o FILE.
void checkStandardOutput(const ProfileOptions& o) {
    // A side output named "-" is refused when the census itself goes to "-". The first side output
    // on "-" is remembered, so a second one is reported by both names.
    const std::pair<const char*, const std::string*> others[] = {
        {"--plot", &o.plot}, {"--node-roles", &o.nodeRoles}, {"--compare", &o.compare}, {"--covariance", &o.covariance}};
    const char* first = nullptr;
    for (const auto& [name, path] : others) {
        if (*path != "-") continue;
        if (o.output == "-") usage(std::string(name) + " - needs the census in a file (-o FILE)");
        if (first != nullptr) usage(std::string(first) + " - and " + name + " - would share standard output");
        first = name;
    }
}

void parseInto(std::vector<char*>& args, ProfileOptions& o) {
    const std::vector<option> longs = longOptions();
    const std::string shorts = shortOptions();
    // getopt sees argc without the trailing null pointer.
    const int argc = static_cast<int>(args.size()) - 1;
    for (;;) {
        const int code = getopt_long(argc, args.data(), shorts.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        // A nonzero optopt means an unknown short letter; otherwise the unknown long option is the
        // argument just consumed, at optind - 1.
        if (code == '?')
            usage(optopt != 0 ? std::string("unknown option -") + static_cast<char>(optopt)
                              : "unknown option " + offending(args, optind - 1));
        if (code == ':') usage("option " + offending(args, optind - 1) + " needs a value");
        apply(*rowOf(code), optarg, o);
    }
    // --help and --version need no input file and skip every check.
    if (o.help || o.version) return;
    if (optind >= argc) usage("no input FILE (use - for standard input)");
    // Everything getopt leaves after optind is an input file; the first one is also kept as
    // o.input.
    for (int at = optind; at < argc; ++at) o.inputs.push_back(args[static_cast<size_t>(at)]);
    o.input = o.inputs.front();
    checkNull(o);
    checkBatch(o);
    checkStandardOutput(o);
    if (o.motifSize == 4 && !o.plot.empty()) usage("--plot is for 3-node motifs only (not with --size 4)");
}

// "%g" prints the default switch count without trailing zeros, for example 0.5 as "0.5".
std::string shortNumber(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

// `words` broken into lines of at most `width` columns, lines after the first indented.
std::string wrapped(const std::string& words, size_t indent, size_t width) {
    std::string text;
    size_t column = indent;
    size_t at = 0;
    while (at < words.size()) {
        size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(at, end - at);
        if (!text.empty() && column + 1 + word.size() > width) {
            text += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!text.empty()) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        at = end + 1;
    }
    return text;
}

}  // namespace

// Built once. The order of the rows fixes both the getopt code of each long option (256 plus its
// index) and the order of the help text.
const std::vector<OptionRow>& optionTable() {
    static const std::vector<OptionRow> table = {
        {OptionId::Output, "output", 'o', "FILE", "write the census to FILE instead of standard output"},
        {OptionId::Format, "format", 'f', "FORMAT", "tsv (default), csv or json"},
        {OptionId::InputFormat, "input-format", 0, "FORMAT",
         "the input's format: edgelist (a link list), gml, pajek, graphml or mtx (Matrix Market); default auto: "
         "told by the file's first lines, then by its extension (.gml, .net, .paj, .graphml, .mtx), else a link list"},
        {OptionId::Delimiter, "delimiter", 'd', "DELIM",
         "field separator of the input: whitespace or space (any run of tabs and spaces), tab, comma, "
         "or any one character (default: whitespace, or comma when the first data line has one)"},
        {OptionId::Header, "header", 0, nullptr, "the first data line is a header"},
        {OptionId::NoHeader, "no-header", 0, nullptr, "never take the first data line for a header"},
        {OptionId::Nodes, "nodes", 'n', "N", "the network has the nodes 0 .. N-1 (integer ids below N required)"},
        {OptionId::Ids, "ids", 0, "integer|label",
         "how a link list's names become nodes: integer (every name a non-negative integer, any other an error) or "
         "label (every name a label, in order of first appearance); default: integers when every name is one, "
         "else labels with a note"},
        {OptionId::Size, "size", 0, "K",
         "nodes per motif: 3 (the default; the 16 triad types) or 4 (the 218 classes of 4-node directed "
         "graphs, with igraph's isoclass number of each; drawn in " + std::string(kQuadAtlasPath) + "; not with --plot)"},
        {OptionId::NodeRoles, "node-roles", 0, "FILE",
         "write each node's counts in the 30 node positions of the 13 classes to FILE (TSV, or CSV with "
         "--format csv); with --size 4, in the 697 positions of the 199 connected classes, each named "
         "CLASS:REPRESENTATIVE:NODES (the representative's nodes a-d holding it, as the atlas draws them)"},
        {OptionId::Random, "random", 'r', "R",
         "compare with R randomised networks that keep every node's in-, out- and mutual degree "
         "(default 0: no comparison); adds mean, sd, z, p and sp (significance profile) columns to the "
         "connected classes; p is never below 2/(R+1)"},
        {OptionId::Switches, "switches", 0, "Q",
         "switch trials per link of each randomised network (default " + shortNumber(kDefaultSwitchesPerLink) + ")"},
        {OptionId::Seed, "seed", 0, "S",
         "seed of the randomised networks (default 1); the output depends only on the seed, not on the threads"},
        {OptionId::Plot, "plot", 0, "FILE.svg",
         "draw the significance profile as an SVG line chart, one line per FILE (needs --random or --null "
         "uman)"},
        {OptionId::Null, "null", 0, "MODEL",
         "the null model of the significance: switch (the default with --random: randomised networks "
         "that keep every node's degrees) or uman (exact, no sampling: every network with the same numbers "
         "of nodes and of mutual, one-way and unlinked pairs equally likely; mean, sd and z of all 16 types "
         "from closed forms, p empty)"},
        {OptionId::Covariance, "covariance", 0, "FILE",
         "write the 16 x 16 covariance of the triad census under --null uman to FILE (TSV, or CSV with "
         "--format csv)"},
        {OptionId::Compare, "compare", 0, "FILE.svg",
         "with two or more FILEs, draw the correlation matrix of their significance profiles as an SVG "
         "heatmap (networks in average-linkage order on 1 - r)"},
        {OptionId::Threads, "threads", 't', "T", "count on T threads (default 0: all processors)"},
        {OptionId::Quiet, "quiet", 'q', nullptr, "no progress line and no notes on standard error (notes say what the reader decided: a header skipped, names read as labels, undirected edges made mutual)"},
        {OptionId::Help, "help", 'h', nullptr, "print this help and exit"},
        {OptionId::Version, "version", 'V', nullptr, "print the version and exit"},
    };
    return table;
}

// Each argument is copied into a writable string, because getopt_long needs char* and may reorder
// the array. optind = 0 and opterr = 0 silence getopt's own messages, so every error arrives as a
// UsageError. optind is reset again afterwards so that a later call starts afresh.
ParsedOptions parseOptions(int argc, const char* const* argv) {
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> args;
    for (std::string& s : copies) args.push_back(s.data());
    args.push_back(nullptr);
    ParsedOptions parsed;
    optind = 0;  // 0 makes GNU getopt start afresh
    opterr = 0;
    try {
        parseInto(args, parsed.options);
    } catch (const UsageError& e) {
        parsed.error = e.message;
    }
    optind = 0;
    return parsed;
}

std::string helpText() {
    std::string text =
        "Usage: velquor-profile [OPTIONS] FILE...\n"
        "The full triad census (all 16 types of three-node directed subgraphs) of the network in\n"
        "FILE, a link list, GML, Pajek, GraphML or Matrix Market file (plain or gzip-compressed;\n"
        "- is standard input); with --size 4 the census of the 218 classes of four-node\n"
        "directed subgraphs. With two or more FILEs, each network's census and statistics in\n"
        "one long table (a network column first), then the Pearson correlation matrix of their\n"
        "significance profiles over the connected classes whose z is defined in every network\n"
        "(the others named as left out).\n\n"
        "Options:\n";
    for (const OptionRow& row : optionTable()) {
        std::string head = "  ";
        head += row.shortName != 0 ? std::string("-") + row.shortName + ", " : std::string("    ");
        head += std::string("--") + row.longName;
        if (row.argument != nullptr) head += std::string(" ") + row.argument;
        // The head is padded to column 24; "  -o, --output FILE" is 19 characters and gets 5
        // spaces. A head of 23 or more characters, such as the one for --input-format, puts its
        // help on the next line at column 24.
        text += head + (head.size() < 23 ? std::string(24 - head.size(), ' ') : "\n" + std::string(24, ' '));
        text += wrapped(row.help, 24, 79) + "\n";
    }
    // The exit statuses listed here are text only; this function only builds the help text and
    // sets no status.
    text +=
        "\nExit status: 0 on success, 1 when the run fails (unreadable or malformed input, a failed\n"
        "write, memory exhausted), 2 on a usage error.\n";
    return text;
}

}  // namespace velquor
