// velquor-profile on several networks at once, and its U|MAN null, as a process: each
// network's block is its single run, the correlation matrix is the Pearson correlation of the
// printed profiles (recomputed here), the covariance table agrees with the census table,
// and an output that cannot be written fails before anything is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace velquor {
namespace {

using profiletest::CommandResult;
using profiletest::runProfileCommand;
using profiletest::TempDir;
using profiletest::writeFile;

// Splits on newlines. A trailing newline adds no empty last element, but a blank line inside the
// text does give "", which the matrix section's separator row relies on.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits on tabs and keeps empty fields: a line with n tabs gives n+1 fields. For example,
// "a\t\tb" gives {"a", "", "b"}, and an empty line gives {""}.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t end; (end = line.find('\t', at)) != std::string::npos; at = end + 1) out.push_back(line.substr(at, end - at));
    out.push_back(line.substr(at));
    return out;
}

// Three small networks of different make-up: sparse one-way, denser with mutual links, and
// one with a hub, so their profiles differ and some classes have no z in one of them.
std::vector<std::string> writeNetworks(const TempDir& dir) {
    // Every call uses seed 11 with the same draws, so each test gets identical net0.txt, net1.txt
    // and net2.txt files.
    std::vector<std::string> paths;
    const struct {
        int nodes;
        double p, mutual;
    } kinds[] = {{30, 0.06, 0.0}, {25, 0.12, 0.3}, {35, 0.05, 0.1}};
    std::mt19937_64 rng(11);
    for (size_t k = 0; k < 3; ++k) {
        // One generator serves all three networks in turn, so each network depends on the draws
        // made for the ones before it.
        std::bernoulli_distribution link(kinds[k].p), back(kinds[k].mutual);
        std::string text;
        for (int i = 0; i < kinds[k].nodes; ++i)
            for (int j = i + 1; j < kinds[k].nodes; ++j)
                if (link(rng) || (k == 2 && i == 0)) {
                    text += std::to_string(i) + " " + std::to_string(j) + "\n";
                    // The reverse link is drawn only after a forward link is written, so mutual
                    // pairs exist only where the forward link does.
                    if (back(rng)) text += std::to_string(j) + " " + std::to_string(i) + "\n";
                }
        paths.push_back(dir.file("net" + std::to_string(k) + ".txt"));
        writeFile(paths.back(), text);
    }
    return paths;
}

// Pearson correlation over the two vectors, which must have equal length. It subtracts the means
// and divides the centred cross sum by the root of both squared sums. A constant vector makes the
// divisor zero.
double pearson(const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) mx += x[i] / n, my += y[i] / n;
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < x.size(); ++i)
        xy += (x[i] - mx) * (y[i] - my), xx += (x[i] - mx) * (x[i] - mx), yy += (y[i] - my) * (y[i] - my);
    return xy / std::sqrt(xx * yy);
}

// Type names indexed by class number 1 to 13; index 0 is unused. A left-out entry is expected as
// the number, a space and this name, for example "8 201".
const char* const kTypeOfClass[14] = {"",     "021D", "021C", "111U", "021U", "030T", "120U",
                                      "111D", "201",  "030C", "120C", "120D", "210",  "300"};

// Runs once with 20 randomised networks (seed 5) and once with the U|MAN null; both must give the
// same layout.
TEST(ProfileBatch, BlocksAreSingleRunsAndTheMatrixCorrelatesThePrintedProfiles) {
    TempDir dir;
    const std::vector<std::string> nets = writeNetworks(dir);
    for (const std::vector<std::string>& null : {std::vector<std::string>{"-r", "20", "--seed", "5"},
                                                  std::vector<std::string>{"--null", "uman"}}) {
        std::vector<std::string> args = null;
        args.push_back("-q");
        args.insert(args.end(), nets.begin(), nets.end());
        const CommandResult batch = runProfileCommand(args);
        ASSERT_EQ(batch.status, 0) << batch.err;
        const std::vector<std::string> rows = lines(batch.out);
        // Header, then 16 type lines for each of the 3 networks, followed by the matrix section.
        ASSERT_GT(rows.size(), 3 * 16 + 1u);
        // the long table: the network column, then the single run's lines
        std::map<std::string, std::map<int, std::string>> sp;  // network -> class -> sp field
        for (size_t n = 0; n < nets.size(); ++n) {
            std::vector<std::string> single = null;
            single.insert(single.end(), {"-q", nets[n]});
            const std::vector<std::string> own = lines(runProfileCommand(single).out);
            // A single run prints its header and 16 type lines.
            ASSERT_EQ(own.size(), 17u);
            EXPECT_EQ(rows[0], "network\t" + own[0]);
            for (size_t r = 1; r < own.size(); ++r) {
                // Network n's line r sits at row n*16 + r, so net0 fills rows 1 to 16, net1 rows
                // 17 to 32, and net2 rows 33 to 48.
                EXPECT_EQ(rows[n * 16 + r], nets[n] + "\t" + own[r]) << null[0];
                const std::vector<std::string> f = fields(own[r]);
                // Rows with an empty class column (the unconnected types) are skipped. Field 7 is
                // the sp column, which may itself be empty.
                if (!f[0].empty()) sp[nets[n]][std::stoi(f[0])] = f[7];
            }
        }
        // the matrix section
        size_t at = 3 * 16 + 1;
        ASSERT_EQ(rows[at], "");
        const std::vector<std::string> used = fields(rows[at + 1]), leftOut = fields(rows[at + 2]);
        ASSERT_EQ(used[0], "classes");
        ASSERT_EQ(leftOut[0], "left out");
        std::vector<int> classes;
        for (size_t x = 1; x < used.size(); ++x) classes.push_back(std::stoi(used[x]));
        // A class is used exactly when all three networks printed an sp for it. Otherwise it must
        // appear once under left out, never in both lists.
        for (int c = 1; c <= 13; ++c) {
            bool everywhere = true;
            for (const std::string& n : nets) everywhere = everywhere && !sp[n][c].empty();
            const std::string name = std::to_string(c) + " " + kTypeOfClass[c];
            EXPECT_EQ(std::count(classes.begin(), classes.end(), c), everywhere ? 1 : 0) << c;
            EXPECT_EQ(std::count(leftOut.begin(), leftOut.end(), name), everywhere ? 0 : 1) << name;
        }
        ASSERT_GE(classes.size(), 3u);
        EXPECT_EQ(rows[at + 3], "correlation\t" + nets[0] + "\t" + nets[1] + "\t" + nets[2]);
        // The section is the blank line, classes, left out, the correlation header and three
        // matrix rows: seven rows from at.
        ASSERT_EQ(rows.size(), at + 7);
        std::vector<std::vector<double>> profiles;
        for (const std::string& n : nets) {
            profiles.emplace_back();
            // Profiles take only the used classes, in printed order, so pearson sees the same
            // values the command correlated.
            for (int c : classes) profiles.back().push_back(std::stod(sp[n][c]));
        }
        for (size_t a = 0; a < 3; ++a) {
            const std::vector<std::string> f = fields(rows[at + 4 + a]);
            ASSERT_EQ(f.size(), 4u);
            EXPECT_EQ(f[0], nets[a]);
            // The diagonal must be exactly "1", not a number that merely rounds to it.
            EXPECT_EQ(f[1 + a], "1");
            for (size_t b = 0; b < 3; ++b) {
                // The 2e-5 tolerance allows for the limited digits of the printed sp values and r.
                EXPECT_NEAR(std::stod(f[1 + b]), pearson(profiles[a], profiles[b]), 2e-5) << a << " " << b;
                // The text of r[a][b] must equal r[b][a] exactly.
                EXPECT_EQ(f[1 + b], fields(rows[at + 4 + b])[1 + a]);  // symmetric
            }
        }
    }
}

// JSON: every network's object is its single run's, and the matrix is there with its classes.
TEST(ProfileBatch, JsonHoldsTheSingleRunObjectsAndTheMatrix) {
    TempDir dir;
    const std::vector<std::string> nets = writeNetworks(dir);
    const CommandResult batch = runProfileCommand({"-q", "-f", "json", "--null", "uman", nets[0], nets[1], nets[2]});
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const std::string& n : nets) {
        std::string own = runProfileCommand({"-q", "-f", "json", "--null", "uman", n}).out;
        // Drops the single run's final newline so that its object can be found as a substring
        // inside the batch output.
        own.pop_back();
        EXPECT_NE(batch.out.find(own), std::string::npos) << n;
    }
    writeFile(dir.file("batch.json"), batch.out);
    // Prints the network count, the matrix rows, the diagonal and classes plus leftOut, which
    // together must cover all 13 classes.
    const CommandResult parsed = profiletest::runShell(
        "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); k=d[\"correlation\"]; "
        "print(len(d[\"networks\"]), len(k[\"r\"]), [k[\"r\"][i][i] for i in range(3)], len(k[\"classes\"]) + len(k[\"leftOut\"]))' " +
        dir.file("batch.json"));
    EXPECT_EQ(parsed.out, "3 3 [1, 1, 1] 13\n") << parsed.err;
}

// The plot has one line and legend entry per network and the open circle's entry; the
// heatmap's cells, row by row in its order, hold the printed matrix's r to two decimals.
TEST(ProfileBatch, PlotAndHeatmapShowEveryNetwork) {
    TempDir dir;
    const std::vector<std::string> nets = writeNetworks(dir);
    const CommandResult r = runProfileCommand({"-q", "--null", "uman", "-o", dir.file("batch.tsv"), "--plot",
                                               dir.file("p.svg"), "--compare", dir.file("h.svg"), nets[0], nets[1], nets[2]});
    ASSERT_EQ(r.status, 0) << r.err;
    // Counts the distinct polyline colours and the legend texts. It then reads the batch table's
    // matrix by file basename and takes the heatmap's row order from its end-anchored labels.
    // Finally it checks that each value cell is that pair's r formatted to two decimals, row by
    // row.
    writeFile(dir.file("check.py"), R"(import sys, xml.etree.ElementTree as E
n = "{http://www.w3.org/2000/svg}"
plot, heat, table = E.parse(sys.argv[1]).getroot(), E.parse(sys.argv[2]).getroot(), open(sys.argv[3]).read()
strokes = {e.get("stroke") for e in plot.iter(n + "polyline")}
texts = [e.text for e in plot.iter(n + "text")]
print(len(strokes), [t for t in texts if t.startswith("net") or t == "z undefined"])
rows = table.split("\ncorrelation\t")[1].splitlines()[1:]
r = {row.split("\t")[0].rsplit("/", 1)[-1]: row.split("\t")[1:] for row in rows}
names = [name.rsplit("/", 1)[-1] for name in table.split("\ncorrelation\t")[1].splitlines()[0].split("\t")]
order = [e.text for e in heat.iter(n + "text") if e.get("text-anchor") == "end" and e.text.startswith("net")]
cells = [e.text for e in heat.iter(n + "text") if e.get("class") == "value"]
want = ["%.2f" % float(r[a][names.index(b)]) for a in order for b in order]
print(sorted(order) == sorted(names), cells == want)
)");
    const CommandResult check = profiletest::runShell("/usr/bin/python3 " + dir.file("check.py") + " " + dir.file("p.svg") +
                                                      " " + dir.file("h.svg") + " " + dir.file("batch.tsv"));
    // Three colours, one legend entry per network plus the z undefined entry, the same networks in
    // both outputs, and matching cells.
    EXPECT_EQ(check.out, "3 ['net0.txt', 'net1.txt', 'net2.txt', 'z undefined']\nTrue True\n") << check.err;
}

// The covariance table: its diagonal is the census table's sd squared and its rows sum to 0.
TEST(ProfileBatch, CovarianceTableAgreesWithTheCensusTable) {
    TempDir dir;
    const std::vector<std::string> nets = writeNetworks(dir);
    // Uses only net1. With U|MAN there are no sampled networks, so the sd values must come from
    // the null itself.
    const CommandResult r = runProfileCommand({"-q", "--null", "uman", "--covariance", dir.file("cov.tsv"), nets[1]});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> census = lines(r.out), cov = lines(profiletest::readFile(dir.file("cov.tsv")));
    // A header and one row per type, each row holding the type name and 16 covariances.
    ASSERT_EQ(cov.size(), 17u);
    const std::vector<std::string> head = fields(cov[0]);
    ASSERT_EQ(head.size(), 17u);
    EXPECT_EQ(head[0], "type");
    for (size_t t = 1; t <= 16; ++t) {
        const std::vector<std::string> row = fields(cov[t]), line = fields(census[t]);
        // Rows and columns follow the census table's type order, since line[1] is the census type
        // column.
        EXPECT_EQ(row[0], line[1]);
        EXPECT_EQ(head[t], line[1]);
        const double sd = std::stod(line[4]);
        // Tolerance scales with sd, with 1e-12 added so an sd of 0 still allows rounding.
        EXPECT_NEAR(std::sqrt(std::stod(row[t])), sd, 1e-9 * sd + 1e-12) << row[0];
        // Field 6 is p; without sampled networks it stays empty.
        EXPECT_EQ(line[6], "") << "no p without samples: " << census[t];
        double sum = 0, scale = 0;
        // The 16 type counts always add up to the number of node triples, which is fixed, so each
        // type's covariance with their sum, the row total, is 0. The bound is relative to the
        // row's absolute sum.
        for (size_t x = 1; x < row.size(); ++x) sum += std::stod(row[x]), scale += std::fabs(std::stod(row[x]));
        EXPECT_LE(std::fabs(sum), 1e-12 * scale) << row[0];
    }
}

// Every output is created before the input is read: with a malformed input, an output that
// cannot be made is what the run reports (status 1), and no file is left, the outputs that
// could be made included.
TEST(ProfileBatch, UnwritableOutputFailsBeforeTheInputIsRead) {
    // Each option paired with the options it needs before it writes anything: samples for --plot
    // and --compare, U|MAN for --covariance.
    const struct {
        const char* option;
        std::vector<std::string> needs;
    } cases[] = {{"-o", {}},
                 {"--plot", {"-r", "100000"}},
                 {"--compare", {"-r", "100000"}},
                 {"--node-roles", {}},
                 {"--covariance", {"--null", "uman"}}};
    for (const auto& c : cases) {
        TempDir dir;
        // The second line has one field, so reading this input fails.
        writeFile(dir.file("bad.txt"), "0 1\n1\n");
        std::vector<std::string> args = c.needs;
        // missing/out lies in a directory that does not exist, so creating it must fail.
        args.insert(args.end(), {c.option, dir.file("missing/out")});
        // An -o that could be made is added, and the entries check then shows it removed.
        if (std::string(c.option) != "-o") args.insert(args.end(), {"-o", dir.file("census.tsv")});
        args.push_back(dir.file("bad.txt"));
        // --compare is given a second input.
        if (std::string(c.option) == "--compare") args.push_back(dir.file("bad.txt"));
        const CommandResult r = runProfileCommand(args);
        EXPECT_EQ(r.status, 1) << c.option;
        // The output error is reported, not the malformed input, which shows the outputs are
        // opened before reading starts.
        EXPECT_EQ(r.err, "velquor-profile: " + dir.file("missing/out") + ": cannot create a file: No such file or directory\n")
            << c.option;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"bad.txt"}) << c.option;
    }
}

}  // namespace
}  // namespace velquor
