// The readers of GML, Pajek, GraphML and Matrix Market files and the choice among the
// formats: tables of small hand-written files (each variant, each error with its place),
// the refusal of other kinds of files, the link list's notes and --ids, and random
// networks written here in every format and read back (the oracle: the links written).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "input/edge_list.h"
#include "input/network_file.h"

namespace velquor {
namespace {

// The nodes by name, the links as "name>name" sorted, and the notes of a read.
struct Seen {
    // Held in node index order, from 0 to nodeCount-1, and not sorted.
    std::vector<std::string> names;
    // Sorted so the comparison ignores link order. Duplicates are kept, so a link read twice must
    // be expected twice.
    std::vector<std::string> links;
    // Compares names and links only; tests compare notes separately.
    bool operator==(const Seen& o) const { return names == o.names && links == o.links; }
};

// gtest prints this on a mismatch. The brackets show where names holding blanks or newlines begin
// and end.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << "names";
    for (const std::string& n : s.names) out << " [" << n << "]";
    out << " links";
    for (const std::string& l : s.links) out << " " << l;
    return out;
}

Seen seen(const EdgeList& e) {
    Seen s;
    for (int32_t v = 0; v < e.nodeCount; ++v) s.names.push_back(e.nodeName(v));
    // pairs is flat, with a source index followed by its target index. For example, {0,1,1,2}
    // gives two links, 0>1 and 1>2.
    for (size_t x = 0; x < e.pairs.size(); x += 2)
        s.links.push_back(e.nodeName(e.pairs[x]) + ">" + e.nodeName(e.pairs[x + 1]));
    std::sort(s.links.begin(), s.links.end());
    return s;
}

std::string allNotes(const EdgeList& e) {
    std::string text;
    // One note per line, so a fragment searched with find() can match inside any note.
    for (const std::string& n : e.notes) text += n + "\n";
    return text;
}

// Reads `text` from a file named `name`, plain and gzip-compressed, and checks both reads agree.
EdgeList readAs(const std::string& name, const std::string& text, const EdgeListOptions& options = {}) {
    // The directory and both files written below are removed when readAs returns or throws.
    profiletest::TempDir dir;
    profiletest::writeFile(dir.file(name), text);
    // The plain file is read first. When it is malformed, its ReadError leaves readAs before the
    // compressed copy is written.
    EdgeList plain = readNetworkFile(dir.file(name), options);
    // The compressed copy keeps the original name before ".gz", so detection by extension sees,
    // for example, a.gml.gz.
    profiletest::writeFile(dir.file(name + ".gz"), profiletest::gzipped(text));
    const EdgeList packed = readNetworkFile(dir.file(name + ".gz"), options);
    EXPECT_TRUE(seen(plain) == seen(packed)) << name;
    EXPECT_EQ(plain.notes, packed.notes) << name;
    return plain;
}

TEST(NetworkFormats, ReadEachVariant) {
    struct Case {
        const char* what;
        const char* name;  // the file name (its extension matters only where content says nothing)
        std::string text;
        Seen expected;
        const char* note;  // a part of the notes, or "" for none
    };
    // Undirected edges are expected in both directions, and self-links never appear among the
    // links. For example, the second case has three edges; 2>2 is dropped, yet the note still
    // counts 3 undirected edges. Nodes named by no label, such as Pajek vertex 4 or GML id 9, are
    // expected named by their number or id.
    const std::vector<Case> cases = {
        // GML
        {"GML directed, labels, isolated node", "a.gml",
         "graph [\n directed 1\n node [ id 5 label \"x\" ]\n node [ id 7 label \"y\" ]\n node [ id 9 ]\n"
         " edge [ source 5 target 7 ]\n]\n",
         {{"x", "y", "9"}, {"x>y"}}, ""},
        {"GML undirected by default, repeated edge, self-loop", "a.gml",
         "Creator \"someone\"\ngraph\n[\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 ]\n"
         " edge [ source 2 target 1 ]\n edge [ source 2 target 2 ]\n]\n",
         {{"1", "2"}, {"1>2", "1>2", "2>1", "2>1"}}, "3 undirected edge(s)"},
        {"GML directed 0, comments, nested lists passed over, edge before its nodes", "a.txt",
         "# comment\ngraph [\n directed 0\n edge [ source 1 target 2 value 3.5 ]\n"
         " node [ id 1 label \"a b\" graphics [ x 1.0 y 2.0 ] ]\n node [ id 2 label \"&quot;q&quot; &#233;\" ]\n]\n",
         {{"a b", "\"q\" \xC3\xA9"}, {"\"q\" \xC3\xA9>a b", "a b>\"q\" \xC3\xA9"}}, "1 undirected edge(s)"},
        {"GML label over two lines, second graph passed over", "a.gml",
         "graph [ directed 1 node [ id 0 label \"two\nlines\" ] node [ id 1 ] edge [ source 0 target 1 ] ]\n"
         "graph [ node [ id 0 ] node [ id 1 ] edge [ source 1 target 0 ] ]\n",
         {{"two\nlines", "1"}, {"two\nlines>1"}}, "2 graphs: the first is read"},
        // Pajek
        {"Pajek arcs with a count, labels, unlisted vertex", "a.net",
         "*Vertices 4\n1 \"a b\" 0.1 0.2 0.5\n2 b\n3 \"c\"\n*Arcs 2\n1 2 1.0\n3 1\n",
         {{"a b", "b", "c", "4"}, {"a b>b", "c>a b"}}, ""},
        {"Pajek edges and arcs, comments, CR LF", "a.net",
         "% made by hand\r\n*vertices 3\r\n*arcs :1 \"first\"\r\n1 2\r\n*edges\r\n2 3 4\r\n",
         {{"1", "2", "3"}, {"1>2", "2>3", "3>2"}}, "1 undirected edge(s)"},
        {"Pajek arcslist and edgeslist", "a.net", "*vertices 4\n*arcslist\n1 2 3\n*edgeslist\n4 1\n",
         {{"1", "2", "3", "4"}, {"1>2", "1>3", "1>4", "4>1"}}, "1 undirected edge(s)"},
        {"Pajek matrix", "a.net", "*vertices 3\n*matrix\n0 1 0\n0 0 2.5\n1 0 1\n",
         {{"1", "2", "3"}, {"1>2", "2>3", "3>1"}}, ""},
        {"Pajek .paj: the first network", "a.paj",
         "*Network one\n*Vertices 2\n*Arcs\n1 2\n*Partition p\n*Vertices 2\n1\n2\n*Network two\n*Vertices 2\n*Arcs\n2 1\n",
         {{"1", "2"}, {"1>2"}}, "starts a second network: the first is read"},
        // GraphML
        {"GraphML directed, isolated node, edge naming a new node", "a.xml",
         "<?xml version=\"1.0\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
         "<key id=\"d0\" for=\"edge\" attr.name=\"w\"/>\n<graph id=\"G\" edgedefault=\"directed\">\n"
         "<node id=\"n0\"/><node id=\"n1\"/><node id=\"lonely\"/>\n"
         "<edge source=\"n0\" target=\"n1\"><data key=\"d0\">2</data></edge>\n<edge source=\"n1\" target=\"n2\"/>\n"
         "</graph>\n</graphml>\n",
         {{"n0", "n1", "lonely", "n2"}, {"n0>n1", "n1>n2"}}, ""},
        {"GraphML undirected default, a directed edge, prefixes, second graph", "a.graphml",
         "<g:graphml xmlns:g=\"http://graphml.graphdrawing.org/xmlns\">\n<g:graph edgedefault=\"undirected\">\n"
         "<g:node id=\"a\"/><g:node id=\"b\"/>\n<g:edge source=\"a\" target=\"b\"/>\n"
         "<g:edge source=\"b\" target=\"a\" directed=\"true\"/>\n</g:graph>\n"
         "<g:graph edgedefault=\"directed\"><g:node id=\"z\"/></g:graph>\n</g:graphml>\n",
         {{"a", "b"}, {"a>b", "b>a", "b>a"}}, "2 graphs: the first is read"},
        {"GraphML edgedefault absent: directed; nested graph's nodes", "a.graphml",
         "<graphml><graph><node id=\"p\"><graph id=\"p:\"><node id=\"p::q\"/></graph></node>\n"
         "<edge source=\"p\" target=\"p::q\" directed=\"false\"/></graph></graphml>",
         {{"p", "p::q"}, {"p::q>p", "p>p::q"}}, "1 undirected edge(s)"},
        // Matrix Market
        {"Matrix Market pattern general, empty row", "a.mtx",
         "%%MatrixMarket matrix coordinate pattern general\n% comment\n4 4 3\n1 2\n2 3\n3 1\n",
         {{"1", "2", "3", "4"}, {"1>2", "2>3", "3>1"}}, ""},
        {"Matrix Market real: an explicit zero is no link", "a.txt",
         "%%matrixmarket MATRIX Coordinate Real General\n3 3 3\n1 2 0.5\n2 3 0\n3 1 -1e-3\n",
         {{"1", "2", "3"}, {"1>2", "3>1"}}, ""},
        {"Matrix Market symmetric and skew-symmetric", "a.mtx",
         "%%MatrixMarket matrix coordinate integer symmetric\n3 3 2\n2 1 1\n3 3 7\n",
         {{"1", "2", "3"}, {"1>2", "2>1"}}, "2 undirected edge(s)"},
        {"Matrix Market complex: either part non-zero", "a.mtx",
         "%%MatrixMarket matrix coordinate complex skew-symmetric\n3 3 2\n2 1 0 1\n3 1 0 0\n",
         {{"1", "2", "3"}, {"1>2", "2>1"}}, "1 undirected edge(s)"},
        // by extension when the content says nothing
        {"a .gml whose first value is a list", "a.gml", "meta [ by \"me\" ]\ngraph [ node [ id 1 ] ]\n", {{"1"}, {}}, ""},
    };
    // Each case runs under its own trace, so a failure names the case and the loop goes on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const EdgeList e = readAs(c.name, c.text);
            EXPECT_TRUE(seen(e) == c.expected) << seen(e);
            if (*c.note == '\0') EXPECT_EQ(allNotes(e), "");
            else EXPECT_NE(allNotes(e).find(c.note), std::string::npos) << allNotes(e);
        } catch (const ReadError& e) {
            // A ReadError is turned into a failure that shows its line, so the remaining cases
            // still run.
            ADD_FAILURE() << "line " << e.line() << ": " << e.what();
        }
    }
}

TEST(NetworkFormats, MalformedFilesNameThePlace) {
    struct Case {
        const char* what;
        const char* name;
        std::string text;
        uint64_t line;  // 0: no line (the end of the file, or the file as a whole)
        const char* message;
    };
    const std::vector<Case> cases = {
        {"GML edge to no node", "a.gml", "graph [\n node [ id 1 ]\n edge [ source 1 target 4 ]\n]\n", 3,
         "target 4 is no node's id"},
        {"GML node without id", "a.gml", "graph [\n node [\n label \"x\" ]\n]\n", 2, "node without an id"},
        {"GML node id twice", "a.gml", "graph [ node [ id 1 ]\n node [ id 1 ] ]\n", 2, "declared twice"},
        {"GML id not an integer", "a.gml", "graph [ node [ id x1 ] ]\n", 1, "'id' is not an integer"},
        {"GML list not closed", "a.gml", "graph [\n node [ id 1 ]\n", 0, "opened on line 1 not closed"},
        {"GML string not closed", "a.gml", "graph [ node [ id 1 label \"x\n]\n", 0, "string opened on line 1"},
        {"GML stray bracket", "a.gml", "graph [ ] ]\n", 1, "']' without an open list"},
        {"GML edge without target", "a.gml", "graph [ node [ id 1 ]\nedge [ source 1 ] ]\n", 2, "without a target"},
        {"Pajek arc beyond the vertices", "a.net", "*vertices 2\n*arcs\n1 3\n", 3, "not a vertex number from 1 to 2"},
        {"Pajek arcs before vertices", "a.net", "*arcs\n1 2\n", 1, "before *vertices"},
        {"Pajek vertices without a count", "a.net", "*vertices\n", 1, "\"*vertices N\""},
        {"Pajek unknown section", "a.net", "*vertices 2\n*hyperarcs\n", 2, "unknown section *hyperarcs"},
        {"Pajek matrix row short", "a.net", "*vertices 2\n*matrix\n0 1\n1\n", 4, "expected 2 rows of 2"},
        {"Pajek one vertex on an arc line", "a.net", "*vertices 2\n*arcs\n1\n", 3, "found one"},
        {"GraphML not well-formed", "a.graphml", "<graphml><graph>\n<node id=\"a\">\n</graph></graphml>\n", 3,
         "column 3: not well-formed XML: mismatched tag"},
        {"GraphML edge without source", "a.graphml", "<graphml><graph>\n  <edge target=\"a\"/></graph></graphml>", 2,
         "column 3: <edge> without a source"},
        {"GraphML hyperedge", "a.graphml", "<graphml><graph><hyperedge/></graph></graphml>", 1, "hyperedge"},
        {"GraphML directed neither true nor false", "a.graphml",
         "<graphml><graph><edge source=\"a\" target=\"b\" directed=\"yes\"/></graph></graphml>", 1, "expected true or false"},
        {"GraphML without a graph", "a.graphml", "<graphml>\n</graphml>\n", 0, "no <graph> element"},
        {"GraphML cut short", "a.graphml", "<graphml><graph>\n", 2, "no element found"},
        {"Matrix Market not square", "a.mtx", "%%MatrixMarket matrix coordinate pattern general\n2 3 0\n", 2, "square"},
        {"Matrix Market array", "a.mtx", "%%MatrixMarket matrix array real general\n2 2\n", 1, "array"},
        {"Matrix Market unknown field", "a.mtx", "%%MatrixMarket matrix coordinate boolean general\n", 1, "not a field"},
        {"Matrix Market entry outside", "a.mtx", "%%MatrixMarket matrix coordinate pattern general\n2 2 1\n3 1\n", 3,
         "not a row from 1 to 2"},
        {"Matrix Market value missing", "a.mtx", "%%MatrixMarket matrix coordinate real general\n2 2 1\n1 2\n", 3,
         "ROW COLUMN VALUE"},
        {"Matrix Market too few entries", "a.mtx", "%%MatrixMarket matrix coordinate pattern general\n2 2 2\n1 2\n", 0,
         "after 1 of its 2 entries"},
        {"Matrix Market too many entries", "a.mtx",
         "%%MatrixMarket matrix coordinate pattern general\n2 2 1\n1 2\n2 1\n", 4, "more entries than the 1"},
        {"Matrix Market size line missing", "a.mtx", "%%MatrixMarket matrix coordinate pattern general\n% c\n", 0,
         "no size line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readAs(c.name, c.text);
            // Reached only when readAs returned, meaning the malformed text was accepted.
            ADD_FAILURE() << "read without error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            // Messages are matched by fragment, so wording around the fragment may vary.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The format chosen from a file's first lines and its name, or what it is refused as.
TEST(NetworkFormats, ContentThenExtensionChooseTheFormat) {
    struct Case {
        std::string head;
        const char* path;
        InputFormat format;  // Detect: refused
        const char* refusal;
    };
    // Content decides first: a MatrixMarket or Pajek head inside x.txt is read as that format, and
    // "[1, 2]" in x.net is still refused. The extension decides only when the content says
    // nothing, as with "1 2" in x.net. The name "-" carries no extension, so detection rests on
    // content alone.
    const std::vector<Case> cases = {
        {"%%MatrixMarket matrix coordinate pattern general\n", "x.txt", InputFormat::MatrixMarket, ""},
        {"% Pajek\n\n*Vertices 3\n", "x.txt", InputFormat::Pajek, ""},
        {"*network foodweb\n", "-", InputFormat::Pajek, ""},
        {"Creator \"Newman\"\nVersion 2\ngraph\n[\n", "x.txt", InputFormat::Gml, ""},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<graphml>", "x.txt", InputFormat::GraphMl, ""},
        {"1 2\n2 3\n", "x.net", InputFormat::Pajek, ""},
        {"1 2\n", "x.GML.gz", InputFormat::Gml, ""},
        {"1 2\n", "x.mtx", InputFormat::MatrixMarket, ""},
        {"<?xml version=\"1.0\"?>\n", "x.graphml", InputFormat::GraphMl, ""},
        {"source,target\n*a,b\n", "x.csv", InputFormat::LinkList, ""},
        {"a 1\nb 2\n", "x", InputFormat::LinkList, ""},
        {"  {\"nodes\": []}", "x.txt", InputFormat::Detect, "looks like JSON"},
        {"[1, 2]", "x.net", InputFormat::Detect, "looks like JSON"},
        {"<!DOCTYPE html>\n<html>", "x.txt", InputFormat::Detect, "looks like HTML"},
        {"<?xml version=\"1.0\"?><gexf>", "x.txt", InputFormat::Detect, "looks like GEXF"},
        {"<svg xmlns=\"x\">", "x.txt", InputFormat::Detect, "root element is <svg>"},
        {std::string("PK\x03\x04\x14", 5), "x.xlsx", InputFormat::Detect, "a ZIP archive (a spreadsheet"},
        {"\x89PNG\r\n", "x.txt", InputFormat::Detect, "a PNG image"},
        {"%PDF-1.4\n", "x.txt", InputFormat::Detect, "a PDF document"},
        {"BZh91AY", "x.txt", InputFormat::Detect, "bzip2"},
    };
    for (const Case& c : cases) {
        std::string refusal;
        // detectFormat reports a refusal through its third argument, which must stay empty
        // whenever a format is chosen.
        EXPECT_EQ(detectFormat(c.head, c.path, refusal), c.format) << c.head;
        if (*c.refusal == '\0') EXPECT_EQ(refusal, "") << c.head;
        else EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.head << ": " << refusal;
    }
    // A refused file ends the read with its one message; so does one whose first line
    // already holds a NUL byte, told by its first bytes.
    profiletest::TempDir dir;
    profiletest::writeFile(dir.file("sheet.xlsx"), std::string("PK\x03\x04\x14\0\0\0", 8));
    try {
        readNetworkFile(dir.file("sheet.xlsx"), {});
        ADD_FAILURE() << "a ZIP archive was read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.line(), 0u);
        EXPECT_NE(std::string(e.what()).find("looks like a ZIP archive"), std::string::npos) << e.what();
    }
    // Forced formats are read as named; the link-list options do not apply to another format.
    EdgeListOptions forced;
    forced.format = InputFormat::LinkList;
    // Forced to a link list, the Pajek header line is one link between two nodes named "*vertices"
    // and "2".
    EXPECT_EQ(seen(readAs("x.net", "*vertices 2\n", forced)).names, (std::vector<std::string>{"*vertices", "2"}));
    forced.format = InputFormat::Pajek;
    // Forced to Pajek, a .txt file is read as Pajek, and its count declares 2 vertices.
    EXPECT_EQ(readAs("x.txt", "*vertices 2\n", forced).nodeCount, 2);
    EdgeListOptions headered;
    headered.header = HeaderMode::Present;
    // The GML text is valid, so the throw can only come from combining a link-list option with
    // another format.
    EXPECT_THROW(readAs("x.gml", "graph [ ]\n", headered), ReadError);
}

// The link list's choices, each said in a note that names the line; --ids makes them
// errors or takes labels silently.
TEST(NetworkFormats, LinkListNotesNameTheLine) {
    // Default-constructed options ({} in the tables) leave ids and header to the reader's
    // automatic choices.
    EdgeListOptions integer, label, noHeader;
    integer.ids = IdMode::Integer;
    label.ids = IdMode::Label;
    noHeader.header = HeaderMode::Absent;
    struct Case {
        const char* what;
        std::string text;
        EdgeListOptions options;
        Seen expected;
        const char* note;  // a part of the notes, or "" for none
    };
    // The note counts distinct names. In "a stray token", the names 1, 2, 3, 17 and x give 1 of 5
    // not non-negative integers. In "negative ids", 1, 2, -1 and -5 give 2 of 4. With --ids
    // integer, "007" and "7" become one node named "7"; with --ids label, they stay two.
    const std::vector<Case> cases = {
        {"labelled CSV with column words", "source,target,weight\nuser_30,user_1412,2\nuser_1412,user_7,1\n", {},
         {{"user_30", "user_1412", "user_7"}, {"user_1412>user_7", "user_30>user_1412"}},
         "line 1 read as a header: its names 'source' and 'target' are column words"},
        {"quoted column words and names (RFC 4180)", "\"Source\",\"Target\"\n\"g 1\",\"g,2\"\n\"say \"\"hi\"\"\",g1\n", {},
         {{"g 1", "g,2", "say \"hi\"", "g1"}, {"g 1>g,2", "say \"hi\">g1"}}, "column words"},
        {"u v header over integers", "U\tV\n1\t2\n", {}, {{"1", "2"}, {"1>2"}}, "column words"},
        {"column words with --no-header", "src dst\n1 2\n", noHeader, {{"src", "dst", "1", "2"}, {"1>2", "src>dst"}},
         "node names read as labels"},
        {"an ambiguous first line is a link", "alice bob\nbob carol\n", {},
         {{"alice", "bob", "carol"}, {"alice>bob", "bob>carol"}}, "line 1 ('alice', 'bob') read as a link; if it names"},
        {"a stray token", "1 2\n2 3\n17 x\n3 1\n", {},
         {{"1", "2", "3", "17", "x"}, {"17>x", "1>2", "2>3", "3>1"}},
         "1 of 5 names are not non-negative integers, the first 'x' on line 3"},
        {"negative ids", "1 2\n-1 2\n2 -5\n", {}, {{"1", "2", "-1", "-5"}, {"-1>2", "1>2", "2>-5"}},
         "2 of 4 names are not non-negative integers, the first '-1' on line 2"},
        {"--ids label: 007 and 7 apart, no note", "007 7\n7 8\n", label, {{"007", "7", "8"}, {"007>7", "7>8"}}, ""},
        {"--ids integer: 007 and 7 one node", "007 7\n7 8\n", integer, {{"7", "8"}, {"7>8"}}, ""},
        {"a blank inside a quoted name", "\"a b\" c\n", {}, {{"a b", "c"}, {"a b>c"}}, "read as a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EdgeList e = readAs("net.txt", c.text, c.options);
        EXPECT_TRUE(seen(e) == c.expected) << seen(e);
        if (*c.note == '\0') EXPECT_EQ(allNotes(e), "");
        else EXPECT_NE(allNotes(e).find(c.note), std::string::npos) << allNotes(e);
        // Parsing the text directly must give the same nodes and links as reading it from a file;
        // notes are not compared here.
        EXPECT_TRUE(seen(parseEdgeList(c.text, c.options)) == c.expected);
    }
    struct Error {
        const char* what;
        std::string text;
        EdgeListOptions options;
        uint64_t line;
        const char* message;
    };
    // Columns count from 1. For example, in "\"a\"b c", the b after the closing quote is at column
    // 4.
    const std::vector<Error> errors = {
        {"--ids integer and a stray token", "1 2\n2 3\n17 x\n", integer, 3, "node 'x' is not a non-negative integer"},
        {"--ids integer and a negative id", "1 2\n-1 2\n", integer, 2, "node '-1' is not a non-negative integer"},
        {"a quote left open", "a b\n\"c d\n", {}, 2, "quoted name not closed on its line (opened at column 1)"},
        {"text after a closing quote", "\"a\"b c\n", {}, 1, "text after the closing quote of a name (column 4)"},
        {"an empty quoted name", "a,\"\"\n", {}, 1, "empty node name"},
    };
    for (const Error& c : errors) {
        SCOPED_TRACE(c.what);
        try {
            readAs("net.txt", c.text, c.options);
            ADD_FAILURE() << "read without error";
        } catch (const ReadError& e) {
            // The line is checked exactly and the message only by fragment, as in the format
            // tables.
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Random networks written here in each format (directed and undirected), read back: the
// links and nodes written, isolated nodes included.
struct Written {
    int n;
    std::set<std::pair<int, int>> links;  // both directions of an undirected edge
};

// GML ids are 10 times the index, so they differ from indices. The test then checks that nodes
// take indices by declaration order and their labels as names.
std::string gmlOf(int n, const std::vector<std::pair<int, int>>& edges, bool directed) {
    std::string t = std::string("graph [\n  directed ") + (directed ? "1" : "0") + "\n";
    for (int v = 0; v < n; ++v) t += "  node [ id " + std::to_string(10 * v) + " label \"v" + std::to_string(v) + "\" ]\n";
    for (auto [a, b] : edges) t += "  edge [ source " + std::to_string(10 * a) + " target " + std::to_string(10 * b) + " ]\n";
    return t + "]\n";
}

// Pajek vertices are numbered from 1, so each index is shifted by one. Every link line carries a
// weight of 1.
std::string pajekOf(int n, const std::vector<std::pair<int, int>>& edges, bool directed) {
    std::string t = "*Vertices " + std::to_string(n) + "\n";
    for (int v = 0; v < n; ++v) t += std::to_string(v + 1) + " \"v" + std::to_string(v) + "\"\n";
    t += directed ? "*Arcs\n" : "*Edges\n";
    for (auto [a, b] : edges) t += std::to_string(a + 1) + " " + std::to_string(b + 1) + " 1\n";
    return t;
}

std::string graphmlOf(int n, const std::vector<std::pair<int, int>>& edges, bool directed) {
    std::string t = std::string("<?xml version='1.0'?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n") +
                    "<graph edgedefault=\"" + (directed ? "directed" : "undirected") + "\">\n";
    for (int v = 0; v < n; ++v) t += "<node id=\"v" + std::to_string(v) + "\"/>\n";
    for (auto [a, b] : edges) t += "<edge source=\"v" + std::to_string(a) + "\" target=\"v" + std::to_string(b) + "\"/>\n";
    return t + "</graph>\n</graphml>\n";
}

// No names are written, so nodes are expected named by their number from 1. The entry count in the
// size line is edges.size(), which includes any repeated link.
std::string matrixMarketOf(int n, const std::vector<std::pair<int, int>>& edges, bool directed) {
    std::string t = std::string("%%MatrixMarket matrix coordinate pattern ") + (directed ? "general" : "symmetric") +
                    "\n" + std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(edges.size()) + "\n";
    for (auto [a, b] : edges) t += std::to_string(a + 1) + " " + std::to_string(b + 1) + "\n";
    return t;
}

TEST(NetworkFormats, RandomNetworksReadBackAsWritten) {
    // The fixed seed makes every round, and so every failure, reproducible.
    std::mt19937_64 rng(20);
    struct Writer {
        const char* name;
        std::string (*write)(int, const std::vector<std::pair<int, int>>&, bool);
        bool namedByV;  // nodes named v0 .. (else 1 .. n)
    };
    const Writer writers[] = {{"a.gml", gmlOf, true}, {"a.net", pajekOf, true}, {"a.graphml", graphmlOf, true},
                              {"a.mtx", matrixMarketOf, false}};
    // Twelve rounds that alternate between directed (even rounds) and undirected (odd rounds).
    for (int round = 0; round < 12; ++round) {
        // n ranges from 3 to 32.
        const int n = 3 + static_cast<int>(rng() % 30);
        const bool directed = round % 2 == 0;
        std::vector<std::pair<int, int>> edges;
        Written expected{n, {}};
        // For undirected rounds, b starts at a, so each unordered pair is drawn at most once.
        for (int a = 0; a < n; ++a)
            for (int b = directed ? 0 : a; b < n; ++b)
                if (rng() % 100 < 12) {
                    // Each pair is kept with probability 12 of 100. An undirected edge is written
                    // in a random orientation, and both orientations must read back as the same
                    // two links.
                    edges.push_back(a == b || directed || rng() % 2 ? std::make_pair(a, b) : std::make_pair(b, a));
                    if (a == b) continue;  // self-links are dropped
                    expected.links.insert({a, b});
                    if (!directed) expected.links.insert({b, a});
                }
        // Only directed rounds get a repeated link. Since both expected and got are sets, the
        // repeat only checks that it causes no error or extra link.
        if (rng() % 2 && !edges.empty() && directed) edges.push_back(edges.front());  // a repeated link
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(w.name) + " round " + std::to_string(round));
            const EdgeList e = readAs(w.name, w.write(n, edges, directed));
            // ASSERT returns from the whole test on failure, because the link and name checks
            // below depend on n nodes.
            ASSERT_EQ(e.nodeCount, n);
            std::set<std::pair<int, int>> got;
            // A set collapses duplicate pairs, so this checks which links exist, not how many
            // times each was read.
            for (size_t x = 0; x < e.pairs.size(); x += 2) got.insert({e.pairs[x], e.pairs[x + 1]});
            EXPECT_EQ(got, expected.links);
            for (int v = 0; v < n; ++v)
                EXPECT_EQ(e.nodeName(v), w.namedByV ? "v" + std::to_string(v) : std::to_string(v + 1));
        }
    }
}

}  // namespace
}  // namespace velquor
