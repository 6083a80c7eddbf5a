// velquor-profile as a process: exit statuses, messages, result files that appear whole
// or not at all, the same census from plain, gzip and standard input, well-formed TSV,
// CSV and JSON, and the 4-node census against quadCensus.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/link_table.h"
#include "core/quad_census.h"
#include "core/quad_roles.h"
#include "fixtures.h"

namespace velquor {
namespace {

using profiletest::runProfileCommand;
using profiletest::TempDir;
using profiletest::writeFile;

// A comment line, tab-separated labels, a three-node cycle, a mutual pair and a self-link that
// names e.
const char* const kNetwork =
    "# a small network\n"
    "a\tb\n"
    "b\tc\n"
    "c\ta\n"
    "c\td\n"
    "d\tc\n"
    "e\te\n";

// Splits on newlines; a trailing newline adds no empty last element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits on sep and keeps empty fields. getline drops a trailing empty field, so the check after
// the loop adds it back: "a,b," gives {"a", "b", ""}, while an empty line gives {}.
std::vector<std::string> fields(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, sep);) out.push_back(f);
    if (!line.empty() && line.back() == sep) out.push_back("");
    return out;
}

TEST(ProfileCommand, BadInputFailsWithTheLineAndLeavesNoFile) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> options;
        const char* where;  // after the file name: ":LINE: " or ": "
        const char* message;
    };
    // Half of the gzip stream is cut off for the truncated case.
    const std::string packed = profiletest::gzipped(kNetwork);
    const std::vector<Case> cases = {
        {"non-numeric with --nodes", "1 2\n2 x\n", {"--nodes", "10"}, ":2: ", "integer"},
        {"one field", "1 2\n3\n", {}, ":2: ", "found one"},
        {"truncated gzip", packed.substr(0, packed.size() / 2), {}, ": ", "truncated gzip"},
        {"binary file", std::string("\x7f" "ELF\0\0\1 2\n", 10), {}, ": ", "looks like an executable"},
        {"NUL byte", std::string("1 2\n3\0 4\n", 9), {}, ":2: ", "NUL byte"},
        {"empty file", "", {}, ": ", "no links"},
        {"only comments", "# one\n% two\n", {}, ": ", "no links"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string input = dir.file("in.txt");
        // Every case runs with -o, so the entries check shows that no result file was made.
        writeFile(input, c.content);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", dir.file("out.tsv"), input});
        const profiletest::CommandResult r = runProfileCommand(args);
        EXPECT_EQ(r.status, 1) << c.what;
        // The message must start with the program name, the input path and either ":LINE: " or ":
        // ", as where gives.
        EXPECT_EQ(r.err.rfind("velquor-profile: " + input + c.where, 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // Exactly one line of error, so no second message is printed after the first.
        EXPECT_EQ(lines(r.err).size(), 1u) << c.what;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.txt"}) << c.what;
    }
}

// Each argument list must be rejected as a usage error: status 2, one message and the help hint,
// with nothing on standard output.
TEST(ProfileCommand, UsageErrorsExitWithTwoAndAHint) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--bogus", "x"}, {"-f", "xml", "x"}, {"-", "-"}, {"-t", "many", "x"}, {"--size", "5", "x"}};
    for (const std::vector<std::string>& args : cases) {
        const profiletest::CommandResult r = runProfileCommand(args);
        EXPECT_EQ(r.status, 2);
        const std::vector<std::string> said = lines(r.err);
        ASSERT_EQ(said.size(), 2u) << r.err;
        EXPECT_EQ(said[0].rfind("velquor-profile: ", 0), 0u);
        EXPECT_EQ(said[1], "Try 'velquor-profile --help' for more information.");
        EXPECT_EQ(r.out, "");
    }
}

TEST(ProfileCommand, HelpAndVersion) {
    const profiletest::CommandResult help = runProfileCommand({"--help"});
    EXPECT_EQ(help.status, 0);
    // Only the start of the help text is checked.
    EXPECT_EQ(help.out.rfind("Usage: velquor-profile [OPTIONS] FILE...\n", 0), 0u);
    const profiletest::CommandResult version = runProfileCommand({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "velquor-profile (Velquor) 2.0\n");
}

// Plain text, gzip, the same two through "-" and a three-thread run must all print the same
// census.
TEST(ProfileCommand, PlainGzipAndStandardInputGiveOneCensus) {
    TempDir dir;
    writeFile(dir.file("net.txt"), kNetwork);
    writeFile(dir.file("net.txt.gz"), profiletest::gzipped(kNetwork));
    const profiletest::CommandResult plain = runProfileCommand({"-q", dir.file("net.txt")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(runProfileCommand({"-q", dir.file("net.txt.gz")}).out, plain.out);
    // Here "-" reads standard input, and the file is passed as runProfileCommand's second
    // argument. The gzip run shows compressed data is recognised on standard input too.
    EXPECT_EQ(runProfileCommand({"-q", "-"}, dir.file("net.txt")).out, plain.out);
    EXPECT_EQ(runProfileCommand({"-q", "-"}, dir.file("net.txt.gz")).out, plain.out);
    EXPECT_EQ(runProfileCommand({"-q", "--threads", "3", dir.file("net.txt")}).out, plain.out);
    // a cycle a b c, c <-> d, e named by a self-link: 5 nodes, 10 triples, 2 of them
    // 111 (acd, bcd)
    const std::vector<std::string> rows = lines(plain.out);
    // A header and 16 type lines; only the counts are printed.
    ASSERT_EQ(rows.size(), 17u);
    // The 003 triples are ade and bde; e has no link.
    EXPECT_EQ(rows[1], "\t003\t2");
    // Four 012 triples: abe, ace, bce and abd.
    EXPECT_EQ(rows[2], "\t012\t4");
    // The only 102 triple is cde (c and d mutual, e isolated).
    EXPECT_EQ(rows[3], "\t102\t1");
    // abc is the cycle; the other triples account for the remaining 9 of 10.
    EXPECT_EQ(rows[12], "9\t030C\t1");  // the classes after 003, 012, 102 in class order
}

TEST(ProfileCommand, SelfLinksAreNotedUnlessQuiet) {
    TempDir dir;
    writeFile(dir.file("net.txt"), kNetwork);
    const profiletest::CommandResult noisy = runProfileCommand({dir.file("net.txt")});
    const std::string prefix = "velquor-profile: " + dir.file("net.txt") + ": ";
    EXPECT_EQ(noisy.err, prefix + "line 2 ('a', 'b') read as a link; if it names the columns, --header skips it\n" +
                             prefix + "1 self-link line(s) ignored\n");
    EXPECT_EQ(runProfileCommand({"--quiet", dir.file("net.txt")}).err, "");
}

TEST(ProfileCommand, FormatsAreWellFormed) {
    TempDir dir;
    writeFile(dir.file("net.txt"), kNetwork);
    const std::string tsv = runProfileCommand({"-q", dir.file("net.txt")}).out;
    const std::string csv = runProfileCommand({"-q", "-f", "csv", dir.file("net.txt")}).out;
    const std::vector<std::string> tsvRows = lines(tsv), csvRows = lines(csv);
    ASSERT_EQ(csvRows.size(), tsvRows.size());
    // Without random networks the table has only class, type and count.
    EXPECT_EQ(tsvRows[0], "class\ttype\tcount");
    for (size_t r = 0; r < tsvRows.size(); ++r) {
        EXPECT_EQ(fields(tsvRows[r], '\t').size(), 3u) << tsvRows[r];
        // CSV must hold the same fields as TSV row for row; no label here needs quoting.
        EXPECT_EQ(fields(csvRows[r], ','), fields(tsvRows[r], '\t'));
    }
    // JSON parsed by Python, its rows printed back as TSV rows
    ASSERT_EQ(runProfileCommand({"-q", "-f", "json", "-o", dir.file("net.json"), dir.file("net.txt")}).status, 0);
    // Python prints None classes as empty, matching TSV's empty class column for the unconnected
    // types.
    const profiletest::CommandResult parsed = profiletest::runShell(
        "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
        "print(d[\"input\"], d[\"nodes\"], d[\"links\"], d[\"size\"]); "
        "[print(\"\" if t[\"class\"] is None else t[\"class\"], t[\"type\"], t[\"count\"], sep=\"\\t\") for t in d[\"types\"]]' " +
        dir.file("net.json"));
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    std::vector<std::string> jsonRows = lines(parsed.out);
    // 5 nodes; 5 links, since the self-link is not counted; size 3.
    EXPECT_EQ(jsonRows[0], dir.file("net.txt") + " 5 5 3");
    // The first line is swapped for the TSV header so the rest can be compared as a whole.
    jsonRows[0] = tsvRows[0];
    EXPECT_EQ(jsonRows, tsvRows);
}

TEST(ProfileCommand, ResultFileReplacedWholeOrNotAtAll) {
    TempDir dir;
    writeFile(dir.file("net.txt"), kNetwork);
    // An existing file with other content must be replaced.
    writeFile(dir.file("out.tsv"), "old");
    const profiletest::CommandResult r = runProfileCommand({"-q", "-o", dir.file("out.tsv"), dir.file("net.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(profiletest::readFile(dir.file("out.tsv")), runProfileCommand({"-q", dir.file("net.txt")}).out);
    // No temporary or other extra file may remain beside the result.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"net.txt", "out.tsv"}));
    const profiletest::CommandResult nowhere =
        runProfileCommand({"-q", "-o", dir.file("no-such-dir/out.tsv"), dir.file("net.txt")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err.rfind("velquor-profile: " + dir.file("no-such-dir/out.tsv") + ": ", 0), 0u) << nowhere.err;
    ASSERT_EQ(profiletest::runShell("mkdir " + dir.file("sub")).status, 0);
    // -o naming a directory must fail and leave the directory as it was.
    const profiletest::CommandResult onDirectory = runProfileCommand({"-q", "-o", dir.file("sub"), dir.file("net.txt")});
    EXPECT_EQ(onDirectory.status, 1);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"net.txt", "out.tsv", "sub"}));
    // Writes to /dev/full fail, so the command must notice that its standard output was not
    // written and exit with status 1.
    const profiletest::CommandResult full =
        profiletest::runShell(std::string(VELQUOR_PROFILE_BINARY) + " -q " + dir.file("net.txt") + " >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "velquor-profile: standard output: write failed\n");
}

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

// hub -> x, hub -> y, x <-> "p,q" (a label with quotes and a comma, quoted with its
// quotes doubled, read with tab as the delimiter), and z named only by a self-link: one 021D (hub; x, y) and one 111D (x the
// centre of hub -> x <-> "p,q").
TEST(ProfileCommand, NodeRolesNameEveryNode) {
    TempDir dir;
    // The file's quotes are doubled and the whole label quoted, so with a tab delimiter the label
    // itself contains quotes and a comma.
    writeFile(dir.file("net.txt"), "hub\tx\nhub\ty\n\"\"\"p,q\"\"\"\tx\nx\t\"\"\"p,q\"\"\"\nz\tz\n");
    const profiletest::CommandResult r = profiletest::runProfileCommand({"-q", "-d", "tab", "-f", "csv", "--node-roles",
                                                                         dir.file("roles.csv"), "-o", dir.file("out.csv"),
                                                                         dir.file("net.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows = lines(profiletest::readFile(dir.file("roles.csv")));
    // A header and one row per node, in reading order: hub, x, y, the quoted label, then z.
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::string> header = fields(rows[0], ',');
    // node plus 30 role columns.
    ASSERT_EQ(header.size(), 31u);
    EXPECT_EQ(header[0], "node");
    // CSV writes the label quoted with its quotes doubled. It is replaced by pq so that the comma
    // split does not break the row apart.
    const std::string quotedLabel = "\"\"\"p,q\"\"\",";
    ASSERT_EQ(rows[4].rfind(quotedLabel, 0), 0u) << rows[4];
    rows[4].replace(0, quotedLabel.size(), "pq,");
    // Each row as "name: role=count ..." over its non-zero counts.
    std::vector<std::string> described;
    // Only non-zero counts are kept, so z, which has no links, shows nothing after its name.
    for (size_t row = 1; row < rows.size(); ++row) {
        const std::vector<std::string> f = fields(rows[row], ',');
        EXPECT_EQ(f.size(), 31u);
        std::string text = f[0] + ":";
        for (size_t c = 1; c < f.size(); ++c)
            if (f[c] != "0") text += " " + header[c] + "=" + f[c];
        described.push_back(text);
    }
    EXPECT_EQ(described, (std::vector<std::string>{"hub: 021D source=1 111D source=1", "x: 021D target=1 111D centre=1",
                                                   "y: 021D target=1", "pq: 111D mutual end=1", "z:"}));
}

// hub -> x, hub -> y, x <-> "p,q", y -> w, and z named only by a self-link: the 4-node roles
// file in TSV (after its comment line) and CSV, every node's row the core's quadRoles.
TEST(ProfileCommand, FourNodeRolesNameEveryNodeAndPosition) {
    TempDir dir;
    writeFile(dir.file("net.txt"), "hub\tx\nhub\ty\n\"p,q\"\tx\nx\t\"p,q\"\ny\tw\nz\tz\n");
    std::vector<std::vector<std::string>> tables;
    for (const char* format : {"tsv", "csv"}) {
        const std::string file = dir.file(std::string("roles.") + format);
        const profiletest::CommandResult r = profiletest::runProfileCommand(
            {"-q", "--size", "4", "-d", "tab", "-f", format, "--node-roles", file, "-o", dir.file("out"), dir.file("net.txt")});
        ASSERT_EQ(r.status, 0) << r.err;
        tables.push_back(lines(profiletest::readFile(file)));
    }
    std::vector<std::string>& tsv = tables[0];
    // The comment line, the header and six nodes.
    ASSERT_EQ(tsv.size(), 8u);
    EXPECT_NE(tsv[0].find("quad-classes.svg"), std::string::npos) << tsv[0];
    tsv.erase(tsv.begin());
    const std::vector<std::string> header = fields(tsv[0], '\t');
    ASSERT_EQ(header.size(), static_cast<size_t>(kQuadPositionCount) + 1);
    EXPECT_EQ(header[0], "node");
    for (int p = 0; p < kQuadPositionCount; ++p) EXPECT_EQ(header[static_cast<size_t>(p) + 1], quadPosition(p).name);
    // The reader numbers hub 0, x 1, y 2, "p,q" 3, w 4, z 5 (z has no link); CSV quotes "p,q".
    const auto net = buildLinkTable(6, {0, 1, 0, 2, 3, 1, 1, 3, 2, 4});
    // Counts are stored row by row, kQuadPositionCount for each node.
    const std::vector<uint64_t> roles = quadRoles(*net, 1);
    const char* names[6] = {"hub", "x", "y", "p,q", "w", "z"};
    for (int v = 0; v < 6; ++v) {
        std::string row = names[v];
        for (int p = 0; p < kQuadPositionCount; ++p)
            row += "\t" + std::to_string(v < 5 ? roles[static_cast<size_t>(v) * kQuadPositionCount + p] : 0);
        EXPECT_EQ(tsv[static_cast<size_t>(v) + 1], row);
    }
    ASSERT_EQ(tables[1].size(), 7u);
    // CSV quotes the label because of its comma; that row is skipped in the field comparison
    // because the split would break it.
    EXPECT_EQ(tables[1][4].rfind("\"p,q\",", 0), 0u) << tables[1][4].substr(0, 20);
    for (size_t r = 0; r < 7; ++r) {
        if (r == 4) continue;
        EXPECT_EQ(fields(tables[1][r], ','), fields(tsv[r], '\t'));
    }
}

TEST(ProfileCommand, FailedRunLeavesNoRolesFile) {
    TempDir dir;
    writeFile(dir.file("net.txt"), "1 2\n3\n");
    // Both a roles file and a result file are asked for; the entries check shows neither remains
    // after the read fails.
    const profiletest::CommandResult r = profiletest::runProfileCommand(
        {"--node-roles", dir.file("roles.tsv"), "-o", dir.file("out.tsv"), dir.file("net.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"net.txt"});
}

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

// A random network of 40 nodes with 8% of the ordered pairs linked: every class count
// varies between randomised networks except those it cannot have.
std::string randomLinkList() {
    // Seed 7 always gives the same network; i != j leaves out self-links, and each direction is
    // drawn on its own.
    std::mt19937_64 rng(7);
    std::bernoulli_distribution link(0.08);
    std::string text;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            if (i != j && link(rng)) text += std::to_string(i) + " " + std::to_string(j) + "\n";
    return text;
}

TEST(ProfileCommand, SignificanceDependsOnlyOnTheSeed) {
    TempDir dir;
    writeFile(dir.file("net.txt"), randomLinkList());
    // 30 randomised networks with switches 3, shared by every run below.
    const std::vector<std::string> base = {"-r", "30", "--switches", "3", dir.file("net.txt")};
    // The extra options go before the base ones, keeping the file last.
    auto run = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), base.begin(), base.end());
        const profiletest::CommandResult r = runProfileCommand(extra);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");  // standard error is not a terminal: no progress line
        return r.out;
    };
    const std::string oneThread = run({"-t", "1"});
    EXPECT_EQ(run({"-t", "3"}), oneThread);
    // Giving seed 1 reproduces the run without --seed.
    EXPECT_EQ(run({"--seed", "1"}), oneThread);
    EXPECT_NE(run({"--seed", "2"}), oneThread);
    // Seed 1 is the default here, and a different seed must change the output.
    const std::vector<std::string> rows = lines(oneThread);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], "class\ttype\tcount\tmean\tsd\tz\tp\tsp");
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string> f = fields(rows[r], '\t');
        ASSERT_EQ(f.size(), 8u) << rows[r];
        if (f[0].empty()) {  // unconnected: no statistics
            EXPECT_EQ(f[3] + f[4] + f[5] + f[6] + f[7], "") << rows[r];
        } else {  // z and sp exactly where sd is not 0
            // p must always be present for connected classes, even when sd is 0.
            EXPECT_NE(f[6], "");
            EXPECT_EQ(f[5].empty(), f[4] == "0") << rows[r];
            EXPECT_EQ(f[7].empty(), f[4] == "0") << rows[r];
        }
    }
}

TEST(ProfileCommand, UndefinedZIsNullInJsonAndThePlotIsWellFormed) {
    TempDir dir;
    writeFile(dir.file("net.txt"), randomLinkList());
    const profiletest::CommandResult r = runProfileCommand({"-q", "-r", "10", "-f", "json", "-o", dir.file("out.json"),
                                                            "--plot", dir.file("sp.svg"), dir.file("net.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    // class 13 (300) needs six links among three nodes: none here, sd 0, z undefined
    const profiletest::CommandResult json = profiletest::runShell(
        "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); t=[x for x in d[\"types\"] if x[\"class\"]==13][0]; "
        "print(d[\"random\"], t[\"sd\"], t[\"z\"], t[\"sp\"])' " + dir.file("out.json"));
    // The random settings are echoed in JSON, and class 13 has sd 0 with z and sp null.
    EXPECT_EQ(json.out, "{'networks': 10, 'switchesPerLink': 10, 'seed': 1, 'pFloor': 0.181818} 0 None None\n") << json.err;
    const profiletest::CommandResult svg = profiletest::runShell(
        "/usr/bin/python3 -c 'import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); n=\"{http://www.w3.org/2000/svg}\"; "
        "c=[e.get(\"class\") for e in r.iter(n+\"circle\")]; print(c.count(\"point\")+c.count(\"undefined\"), c.count(\"node\"), "
        "len(list(r.iter(n+\"polyline\")))>0, r.find(n+\"title\").text)' " + dir.file("sp.svg"));
    // 13 point-or-undefined circles and 39 node circles, at least one line, and the title names
    // the file and the sample count.
    EXPECT_EQ(svg.out, "13 39 True Triad significance profile of net.txt (10 randomised networks)\n") << svg.err;
}

}  // namespace
}  // namespace velquor

namespace velquor {
namespace {

// 14 nodes declared, links among the first 12 only (and a few self-links, left out), so
// the disconnected classes with isolated nodes have counts too.
TEST(ProfileCommand, FourNodeCensusIsQuadCensusInEveryFormat) {
    std::mt19937_64 rng(11);
    // Some sampled links are self-links; they go into the file but not into the table, since the
    // command leaves them out.
    const profiletest::SmallNet small = profiletest::randomSmallNet(rng, 14, 12, 0.25, 0.1);
    std::string text;
    std::vector<int32_t> pairs;
    for (const std::pair<int, int>& link : small.links) {
        text += std::to_string(link.first) + " " + std::to_string(link.second) + "\n";
        if (link.first != link.second) pairs.insert(pairs.end(), {link.first, link.second});
    }
    // The expected counts come from the core directly, on the same 14 nodes that --nodes declares.
    const QuadCounts expected = quadCensus(*buildLinkTable(small.n, std::move(pairs)), 14, 1);
    TempDir dir;
    writeFile(dir.file("net.txt"), text);
    // --nodes 14 makes nodes 12 and 13 count even though no link names them.
    const std::vector<std::string> base = {"-q", "--size", "4", "--nodes", "14", dir.file("net.txt")};
    auto run = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), base.begin(), base.end());
        const profiletest::CommandResult r = runProfileCommand(extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    std::vector<std::string> tsvRows = lines(run({}));
    const std::vector<std::string> csvRows = lines(run({"-f", "csv"}));
    // TSV has a comment line and a header before one row per class; CSV has the same without the
    // comment line.
    ASSERT_EQ(tsvRows.size(), 220u);
    ASSERT_EQ(csvRows.size(), 219u);
    // TSV's comment line names the atlas; CSV has none
    EXPECT_EQ(tsvRows[0].rfind("# ", 0), 0u);
    EXPECT_NE(tsvRows[0].find("quad-classes.svg"), std::string::npos) << tsvRows[0];
    tsvRows.erase(tsvRows.begin());
    EXPECT_EQ(tsvRows[0], "class\tigraph_isoclass\tconnected\tskeleton\trepresentative\tcount");
    for (int x = 0; x < kQuadClassCount; ++x) {
        const std::vector<std::string> f = fields(tsvRows[static_cast<size_t>(x + 1)], '\t');
        const QuadClassInfo& info = quadClass(x);
        // Each row gives the class number from 1, the core's class data, and the count written by
        // toDecimal.
        EXPECT_EQ(f, (std::vector<std::string>{std::to_string(x + 1), std::to_string(info.igraphIsoclass),
                                               info.connected ? "yes" : "no", info.skeleton, info.representative,
                                               toDecimal(expected[static_cast<size_t>(x)])}));
        EXPECT_EQ(fields(csvRows[static_cast<size_t>(x + 1)], ','), f);
    }
    // JSON parsed by Python, its rows printed back as TSV rows
    writeFile(dir.file("net.json"), run({"-f", "json"}));
    const profiletest::CommandResult parsed = profiletest::runShell(
        "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d[\"nodes\"], d[\"size\"], "
        "d[\"atlas\"].endswith(\"/quad-classes.svg\")); "
        "[print(t[\"class\"], t[\"igraph_isoclass\"], \"yes\" if t[\"connected\"] else \"no\", t[\"skeleton\"], "
        "t[\"representative\"], t[\"count\"], sep=\"\\t\") for t in d[\"classes\"]]' " + dir.file("net.json"));
    ASSERT_EQ(parsed.status, 0) << parsed.err;
    std::vector<std::string> jsonRows = lines(parsed.out);
    ASSERT_FALSE(jsonRows.empty());
    // 14 nodes, size 4, and the atlas path ends with the atlas file name.
    EXPECT_EQ(jsonRows[0], "14 4 True");
    jsonRows[0] = tsvRows[0];
    EXPECT_EQ(jsonRows, tsvRows);
    // significance: the same on 1 and 2 threads, statistics on the 199 connected classes only
    const std::string oneThread = run({"--random", "5", "--seed", "1", "-t", "1"});
    // The same seed must give the same output on 1 and 2 threads.
    EXPECT_EQ(run({"--random", "5", "--seed", "1", "-t", "2"}), oneThread);
    std::vector<std::string> rows = lines(oneThread);
    ASSERT_EQ(rows.size(), 220u);
    rows.erase(rows.begin());
    EXPECT_EQ(rows[0], "class\tigraph_isoclass\tconnected\tskeleton\trepresentative\tcount\tmean\tsd\tz\tp\tsp");
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string> f = fields(rows[r], '\t');
        ASSERT_EQ(f.size(), 11u) << rows[r];
        EXPECT_EQ(f[5], toDecimal(expected[r - 1]));
        // Connected classes come first. Rows after them must have empty statistics, while
        // connected rows must have a mean and p, and a z exactly when sd is not 0.
        if (r > static_cast<size_t>(kQuadConnectedClassCount)) {
            EXPECT_EQ(f[6] + f[7] + f[8] + f[9] + f[10], "") << rows[r];
        } else {
            EXPECT_NE(f[6], "") << rows[r];
            EXPECT_NE(f[9], "") << rows[r];
            EXPECT_EQ(f[8].empty(), f[7] == "0") << rows[r];
        }
    }
}

}  // namespace
}  // namespace velquor
