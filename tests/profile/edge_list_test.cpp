// The link-list reader: node naming and numbering, separators, headers, comments and
// gzip, and the tables of malformed inputs and faulty files with the place each names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <zlib.h>

#include "fixtures.h"
#include "input/edge_list.h"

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
        {"labels on the second line: no header", "a,b\nx,y\n", {}, {{"a", "b", "x", "y"}, {"a>b", "x>y"}, 0}},
        {"column words are a header before labels", "From,TO\nx,y\n", {}, {{"x", "y"}, {"x>y"}, 0}},
        {"header forced", "from,to\nx,y\n", withHeader(HeaderMode::Present), {{"x", "y"}, {"x>y"}, 0}},
        {"header detection off", "a b\n1 2\n", withHeader(HeaderMode::Absent),
         {{"a", "b", "1", "2"}, {"a>b", "1>2"}, 0}},
        {"a lone label line is a link", "a b\n", {}, {{"a", "b"}, {"a>b"}, 0}},
        {"declared nodes", "3 1\n", withNodes(5), {{"0", "1", "2", "3", "4"}, {"3>1"}, 0}},
        {"no line feed at the end", "1 2\n2 3", {}, {{"1", "2", "3"}, {"1>2", "2>3"}, 0}},
        {"byte-order mark skipped", "\xEF\xBB\xBF" "1 2\n1 3\n", {}, {{"1", "2", "3"}, {"1>2", "1>3"}, 0}},
        {"byte-order mark before a label", "\xEF\xBB\xBF" "a b\nb a\n", {}, {{"a", "b"}, {"a>b", "b>a"}, 0}},
        {"byte-order mark before a header", "\xEF\xBB\xBF" "from,to\n1,2\n", {}, {{"1", "2"}, {"1>2"}, 0}},
        {"a later byte-order mark belongs to the name", "1 2\n\xEF\xBB\xBF" "1 2\n", {},
         {{"1", "2", "\xEF\xBB\xBF" "1"}, {"1>2", "\xEF\xBB\xBF" "1>2"}, 0}},
        {"19 nines are a label", "9999999999999999999 1\n", {},
         {{"9999999999999999999", "1"}, {"9999999999999999999>1"}, 0}},
        {"20 digits are a label", "18446744073709551616 2\n2 18446744073709551616\n", {},
         {{"18446744073709551616", "2"}, {"18446744073709551616>2", "2>18446744073709551616"}, 0}},
        {"18 nines are an integer", "999999999999999999 3\n", {},
         {{"3", "999999999999999999"}, {"999999999999999999>3"}, 0}},
        {"leading zeros are not significant digits", "0000000000000000000000001 2\n", {},
         {{"1", "2"}, {"1>2"}, 0}},
        {"a CR ending the input ends the last line", "a\tb\r\nb\tc\r", withDelimiter('\t'),
         {{"a", "b", "c"}, {"a>b", "b>c"}, 0}},
        {"of CR CR LF one CR is the line end", "a\tb\r\r\nb\tc\r\r", withDelimiter('\t'),
         {{"a", "b\r", "b", "c\r"}, {"a>b\r", "b>c\r"}, 0}},
        {"a self-link among declared nodes", "1 1\n2 3\n", withNodes(4), {{"0", "1", "2", "3"}, {"2>3"}, 1}},
    };
    profiletest::TempDir dir;
    for (const Case& c : cases) {
        const EdgeList edges = parseEdgeList(c.text, c.options);
        EXPECT_TRUE(seen(edges) == c.expected) << c.what;
        // Parsed on three threads in parts of a line or two: the same network and notes.
        EdgeListOptions inParts = c.options;
        inParts.threads = 3;
        inParts.partBytes = 1;
        const EdgeList parted = parseEdgeList(c.text, inParts);
        EXPECT_TRUE(seen(parted) == c.expected) << c.what << ", in parts";
        EXPECT_EQ(parted.notes, edges.notes) << c.what << ", in parts";
        // The same network from a file, plain and gzip-compressed.
        for (bool packed : {false, true}) {
            profiletest::writeFile(dir.file("net"), packed ? profiletest::gzipped(c.text) : c.text);
            EXPECT_TRUE(seen(readEdgeList(dir.file("net"), c.options)) == c.expected)
                << c.what << (packed ? ", gzip" : ", plain");
        }
        // Without self-links and --nodes every node numbered is in a link: velquor-profile then
        // builds its table on this numbering without renumbering (buildLinkTableCompact).
        if (edges.selfLinks == 0 && c.options.declaredNodes < 0) {
            std::vector<bool> linked(static_cast<size_t>(edges.nodeCount), false);
            for (int32_t v : edges.pairs) linked[static_cast<size_t>(v)] = true;
            EXPECT_EQ(std::count(linked.begin(), linked.end(), false), 0) << c.what;
        }
    }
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
        {"19 nines with --nodes", "1 2\n9999999999999999999 1\n", withNodes(5), 2, "not a non-negative integer"},
        {"NUL byte", std::string("1 2\n3\0 4\n", 9), {}, 2, "NUL byte"},
        {"empty name", "1,,2\n", {}, 1, "empty node name"},
        {"empty file", "", {}, 0, "no links"},
        {"only comments", "# a\n% b\n\n", {}, 0, "no links"},
        {"only a header", "from to\n", withHeader(HeaderMode::Present), 0, "no links"},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 3}) {
            EdgeListOptions options = c.options;
            options.threads = threads;
            options.partBytes = 1;
            try {
                parseEdgeList(c.text, options);
                ADD_FAILURE() << c.what << ": read without error";
            } catch (const ReadError& e) {
                EXPECT_EQ(e.line(), c.line) << c.what << ", " << threads << " threads";
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            }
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

// A big file parsed in parts on several threads: a late line that leaves the fast path
// (a ten-digit id, a leading zero, a stray label, a tab where blanks were) gives the
// network, notes and line numbers of one thread.
TEST(EdgeList, PartsOnThreadsReadAsOneThread) {
    std::string text = "# big\n";
    for (int i = 0; i < 120000; ++i) {
        text += std::to_string(i) + (i % 7 == 0 ? "\t" : " ") + std::to_string((i * 7919) % 120000) + " 1\r\n";
        if (i == 30000) text += "1234567890 5\n";
        if (i == 60000) text += "0070 8\n";
        if (i == 90000) text += "17 x\n";
    }
    EdgeListOptions one, many;
    one.threads = 1;
    one.partBytes = size_t{1} << 30;
    many.threads = 4;
    many.partBytes = 4096;
    const EdgeList a = parseEdgeList(text, one), b = parseEdgeList(text, many);
    EXPECT_TRUE(seen(a) == seen(b));
    EXPECT_EQ(a.notes, b.notes);
    ASSERT_EQ(a.notes.size(), 1u);
    EXPECT_NE(a.notes[0].find("the first 'x' on line 90005"), std::string::npos) << a.notes[0];
    EXPECT_EQ(a.dataLines, b.dataLines);
    for (EdgeListOptions o : {one, many}) {
        o.ids = IdMode::Integer;
        try {
            parseEdgeList(text, o);
            ADD_FAILURE() << "a label read with --ids integer";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.line(), 90005u) << e.what();
        }
    }
}

// Integer names kept by value on every thread: ids with gaps (every third value, a few
// far ones), lines the fast path leaves to the line-by-line rules (ten digits, a quoted
// name) and self-links on both paths (two of them the only lines of their node) give the
// nodes and links a sorted set of the ids gives, for every thread count and part size.
TEST(EdgeList, PartsOnThreadsNumberIntegersByValue) {
    for (const bool farId : {false, true}) {  // a nine-digit id far above the others, or none
        std::string text;
        std::vector<std::pair<int64_t, int64_t>> links;
        std::vector<int64_t> ids;  // every name, a self-link's too: a node of the network
        uint64_t selfLinks = 0;
        const auto add = [&](int64_t a, int64_t b, const std::string& line) {
            text += line;
            if (a != b) links.push_back({a, b});
            selfLinks += a == b;
            ids.push_back(a);
            ids.push_back(b);
        };
        for (int64_t i = 0; i < 90000; ++i) {
            const int64_t a = 3 * i, b = 3 * ((i * 7919) % 90000);
            add(a, b, std::to_string(a) + " " + std::to_string(b) + "\n");
            if (i == 20000) add(1234567890, 6, "1234567890 6\n");
            if (i == 40000) add(9, 9, "9 9\n");
            if (i == 50000) add(12, 12, "\"12\" 12\n");
            if (i == 70000) add(2000000000, 3, "2000000000\t3 0.5\n");
            if (i == 80000 && farId) add(999999999, 3, "999999999 3\n");
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        ASSERT_EQ(selfLinks, 4u);
        Seen expected{{}, {}, selfLinks};
        for (int64_t id : ids) expected.names.push_back(std::to_string(id));
        for (const auto& l : links) expected.links.push_back(std::to_string(l.first) + ">" + std::to_string(l.second));
        for (const auto& [threads, partBytes] :
             std::vector<std::pair<int, size_t>>{{1, size_t{1} << 30}, {3, 4096}, {4, 777}}) {
            EdgeListOptions o;
            o.threads = threads;
            o.partBytes = partBytes;
            const EdgeList e = parseEdgeList(text, o);
            EXPECT_TRUE(seen(e) == expected) << threads << " threads, parts of " << partBytes << ", far id " << farId;
            EXPECT_EQ(e.nodeCount, static_cast<int32_t>(ids.size()));
            EXPECT_TRUE(e.notes.empty());
        }
    }
}

// The bytes with the one at `at` changed.
std::string flipped(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    return bytes;
}

// A gzip member of `text` whose header carries every optional field gzip writers put
// there: extra data, a file name, a comment and the header's own check (FEXTRA, FNAME,
// FCOMMENT, FHCRC).
std::string gzippedWithHeaderFields(const std::string& text) {
    const std::string plain = profiletest::gzipped(text);  // a 10-byte header without fields
    std::string header = plain.substr(0, 10);
    header[3] = '\x1e';
    header += std::string("\x04\x00" "ab\x01\x02", 6) + std::string("net.txt\0", 8) + std::string("a comment\0", 10);
    const uLong check = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
    header += static_cast<char>(check & 0xff);
    header += static_cast<char>((check >> 8) & 0xff);
    return header + plain.substr(10);
}

// Files as the reader gets them, plain and gzip: concatenated members, a byte-order mark
// and CR LF inside a member read as in a plain file.
TEST(EdgeList, FileFormsReadLikeText) {
    using profiletest::gzipped;
    const std::string text = "\xEF\xBB\xBF" "# net\r\n1 2\r\n2 3\r\n3 1\r\n";
    const Seen expected = seen(parseEdgeList(text, {}));
    EXPECT_TRUE(expected == (Seen{{"1", "2", "3"}, {"1>2", "2>3", "3>1"}, 0}));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"plain", text},
        {"one member", gzipped(text)},
        {"members split between lines", gzipped(text.substr(0, 13)) + gzipped(text.substr(13))},
        {"members split inside a name and the mark", gzipped(text.substr(0, 2)) + gzipped(text.substr(2, 13)) +
                                                          gzipped(text.substr(15))},
        {"an empty member between", gzipped(text.substr(0, 13)) + gzipped("") + gzipped(text.substr(13))},
        {"an empty member at the end", gzipped(text) + gzipped("")},
        {"a header with every optional field", gzippedWithHeaderFields(text)},
        {"members with header fields", gzippedWithHeaderFields(text.substr(0, 13)) + gzippedWithHeaderFields(text.substr(13))},
    };
    profiletest::TempDir dir;
    for (const Case& c : cases) {
        profiletest::writeFile(dir.file("net"), c.bytes);
        EXPECT_TRUE(seen(readEdgeList(dir.file("net"), {})) == expected) << c.what;
    }
}

// Faults of a file: each ends the read with its message and the line it names (0 when
// the fault is not on a line). A NUL byte is found where it is read, but the lines before
// it are read first, so an earlier fault is the one reported.
TEST(EdgeList, FileFaultsNameTheirPlace) {
    using profiletest::gzipped;
    const std::string member = gzipped("1 2\n2 3\n");
    struct Case {
        const char* what;
        std::string bytes;
        uint64_t line;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"text after a member", member + "1 2\n", 0, "at byte " + std::to_string(member.size()) + " of the file"},
        {"zeros after a member", member + std::string(512, '\0'), 0,
         "at byte " + std::to_string(member.size()) + " of the file"},
        {"half a magic after a member", member + "\x1f", 0, "at byte " + std::to_string(member.size()) + " of"},
        {"text after the second member", member + member + "x", 0,
         "at byte " + std::to_string(2 * member.size()) + " of"},
        {"a truncated second member", member + member.substr(0, member.size() - 4), 0, "truncated gzip stream"},
        {"a corrupt member", member.substr(0, 10) + std::string(12, '\xff'), 0, "corrupt gzip stream"},
        {"a wrong checksum", flipped(member, member.size() - 8), 0, "corrupt gzip stream"},
        {"a wrong size", flipped(member, member.size() - 1), 0, "corrupt gzip stream"},
        {"NUL in a plain file", std::string("1 2\n2 3\n3 \0\n4 5\n", 16), 3, "NUL byte"},
        {"NUL in a gzip file", gzipped(std::string("1 2\n2 3\n3 \0\n4 5\n", 16)), 3, "NUL byte"},
        {"NUL on a last line without a feed", std::string("1 2\n\0", 5), 2, "NUL byte"},
        {"NUL after a malformed line", std::string("1 2\n7\n3 \0\n", 11), 2, "found one"},
        {"NUL after a block of text", std::string(3 << 20, '\n') + std::string("1 2\n\0\n", 6),
         (3u << 20) + 2, "NUL byte"},
    };
    profiletest::TempDir dir;
    for (const Case& c : cases) {
        profiletest::writeFile(dir.file("net"), c.bytes);
        try {
            readEdgeList(dir.file("net"), {});
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.line(), c.line) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The line limit: a line of exactly the limit is read, one byte more ends the read on
// that line, in plain and gzip input, with or without a line feed after it.
TEST(EdgeList, LineLimitNamesTheLine) {
    const size_t limit = 64;
    const std::string atLimit = "1 " + std::string(limit - 2, '7');
    const std::string beyond = atLimit + "7";
    profiletest::TempDir dir;
    for (bool packed : {false, true}) {
        for (const std::string& tail : {std::string("\n"), std::string()}) {
            SCOPED_TRACE(std::string(packed ? "gzip" : "plain") + (tail.empty() ? ", no feed" : ""));
            const auto write = [&](const std::string& text) {
                profiletest::writeFile(dir.file("net"), packed ? profiletest::gzipped(text) : text);
            };
            EdgeListOptions options;
            options.maxLineBytes = limit;
            options.header = HeaderMode::Absent;
            write("a b\n" + atLimit + tail);
            const EdgeList fits = readEdgeList(dir.file("net"), options);
            EXPECT_EQ(fits.dataLines, 2u);
            EXPECT_EQ(fits.nodeName(fits.pairs[3]), atLimit.substr(2));

            write("a b\n" + beyond + tail + "c d\n");
            try {
                readEdgeList(dir.file("net"), options);
                ADD_FAILURE() << "a line beyond the limit was read";
            } catch (const ReadError& e) {
                EXPECT_EQ(e.line(), 2u);
                EXPECT_STREQ(e.what(), "line longer than 64 bytes");
            }
        }
    }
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
