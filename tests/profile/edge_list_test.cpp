// The link-list reader: node naming and numbering, separators, headers, comments and
// gzip, and the table of malformed inputs with the line each one names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "profile/edge_list.h"

namespace velquor {
namespace {

EdgeListOptions withDelimiter(char d) {
    EdgeListOptions o;
    o.delimiter = d;
    return o;
}
EdgeListOptions withHeader(HeaderMode h) {
    EdgeListOptions o;
    o.header = h;
    return o;
}
EdgeListOptions withNodes(int64_t n) {
    EdgeListOptions o;
    o.declaredNodes = n;
    return o;
}

// The nodes by name and the links as "name>name", the form the cases below expect.
struct Seen {
    std::vector<std::string> names;
    std::vector<std::string> links;
    uint64_t selfLinks;
    bool operator==(const Seen& o) const { return names == o.names && links == o.links && selfLinks == o.selfLinks; }
};

Seen seen(const EdgeList& e) {
    Seen s{{}, {}, e.selfLinks};
    for (int32_t v = 0; v < e.nodeCount; ++v) s.names.push_back(e.nodeName(v));
    for (size_t x = 0; x < e.pairs.size(); x += 2)
        s.links.push_back(e.nodeName(e.pairs[x]) + ">" + e.nodeName(e.pairs[x + 1]));
    return s;
}

TEST(EdgeList, ReadsEachFormOfLinkList) {
    struct Case {
        const char* what;
        std::string text;
        EdgeListOptions options;
        Seen expected;
    };
    const std::vector<Case> cases = {
        {"integers sorted, tab and spaces", "5\t3\n3  1 \n", {}, {{"1", "3", "5"}, {"5>3", "3>1"}, 0}},
        {"sparse ids sorted", "2000000000 5\n5 70000000000\n", {},
         {{"5", "2000000000", "70000000000"}, {"2000000000>5", "5>70000000000"}, 0}},
        {"19 digits make a label", "999999999999999999 1000000000000000000\n", {},
         {{"999999999999999999", "1000000000000000000"}, {"999999999999999999>1000000000000000000"}, 0}},
        {"weights ignored, CR LF", "1 2 0.5\r\n2 1 7\r\n", {}, {{"1", "2"}, {"1>2", "2>1"}, 0}},
        {"comments and blank lines", "# a\n% b\n\n  # c\n1 2\n\n", {}, {{"1", "2"}, {"1>2"}, 0}},
        {"a repeated link is kept for the table to fold", "1 2\n1 2\n", {}, {{"1", "2"}, {"1>2", "1>2"}, 0}},
        {"007 and 7 are one node", "007 7\n7 8\n", {}, {{"7", "8"}, {"7>8"}, 1}},
        {"a node named only by a self-link", "1 1\n2 3\n", {}, {{"1", "2", "3"}, {"2>3"}, 1}},
        {"one label makes every name a label", "10 x\n2 10\n", {}, {{"10", "x", "2"}, {"10>x", "2>10"}, 0}},
        {"comma detected, blanks trimmed", "b , a\na,c\n", {}, {{"b", "a", "c"}, {"b>a", "a>c"}, 0}},
        {"tab keeps spaces in labels", "New York\tLos Angeles\n", withDelimiter('\t'),
         {{"New York", "Los Angeles"}, {"New York>Los Angeles"}, 0}},
        {"one-character delimiter", "1;2;w\n", withDelimiter(';'), {{"1", "2"}, {"1>2"}, 0}},
        {"header detected", "source target\n1 2\n", {}, {{"1", "2"}, {"1>2"}, 0}},
        {"labels on the second line: no header", "from,to\nx,y\n", {},
         {{"from", "to", "x", "y"}, {"from>to", "x>y"}, 0}},
        {"header forced", "from,to\nx,y\n", withHeader(HeaderMode::Present), {{"x", "y"}, {"x>y"}, 0}},
        {"header detection off", "a b\n1 2\n", withHeader(HeaderMode::Absent),
         {{"a", "b", "1", "2"}, {"a>b", "1>2"}, 0}},
        {"a lone label line is a link", "a b\n", {}, {{"a", "b"}, {"a>b"}, 0}},
        {"declared nodes", "3 1\n", withNodes(5), {{"0", "1", "2", "3", "4"}, {"3>1"}, 0}},
        {"no line feed at the end", "1 2\n2 3", {}, {{"1", "2", "3"}, {"1>2", "2>3"}, 0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(seen(parseEdgeList(c.text, c.options)) == c.expected) << c.what;
}

TEST(EdgeList, MalformedInputNamesTheLine) {
    struct Case {
        const char* what;
        std::string text;
        EdgeListOptions options;
        uint64_t line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"one field", "1 2\n# note\n3\n", {}, 3, "found one"},
        {"non-numeric with --nodes", "1 2\n1 x\n", withNodes(5), 2, "not a non-negative integer"},
        {"negative with --nodes", "-1 2\n", withNodes(5), 1, "not a non-negative integer"},
        {"id beyond --nodes", "1 5\n", withNodes(5), 1, "not below"},
        {"NUL byte", std::string("1 2\n3\0 4\n", 9), {}, 2, "NUL byte"},
        {"empty name", "1,,2\n", {}, 1, "empty node name"},
        {"empty file", "", {}, 0, "no links"},
        {"only comments", "# a\n% b\n\n", {}, 0, "no links"},
        {"only a header", "from to\n", withHeader(HeaderMode::Present), 0, "no links"},
    };
    for (const Case& c : cases) {
        try {
            parseEdgeList(c.text, c.options);
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.line(), c.line) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(EdgeList, GzipAndPlainFilesReadAlike) {
    profiletest::TempDir dir;
    std::string text = "# big\n";
    for (int i = 0; i < 200000; ++i) text += std::to_string(i) + " " + std::to_string((i * 7919) % 200000) + "\n";
    profiletest::writeFile(dir.file("plain.txt"), text);
    profiletest::writeFile(dir.file("packed.gz"), profiletest::gzipped(text));
    const EdgeList plain = readEdgeList(dir.file("plain.txt"), {});
    const EdgeList packed = readEdgeList(dir.file("packed.gz"), {});
    EXPECT_EQ(plain.nodeCount, 200000);
    EXPECT_EQ(plain.pairs, packed.pairs);
    EXPECT_EQ(plain.ids, packed.ids);
    EXPECT_TRUE(seen(parseEdgeList(text, {})) == seen(plain));
}

TEST(EdgeList, FileFaultsAreReadErrors) {
    profiletest::TempDir dir;
    const std::string packed = profiletest::gzipped("1 2\n2 3\n3 1\n");
    profiletest::writeFile(dir.file("cut.gz"), packed.substr(0, packed.size() - 6));
    EXPECT_THROW(readEdgeList(dir.file("cut.gz"), {}), ReadError);
    EXPECT_THROW(readEdgeList(dir.file("absent.txt"), {}), ReadError);
    EXPECT_THROW(readEdgeList(dir.file(""), {}), ReadError);  // a directory
}

}  // namespace
}  // namespace velquor
