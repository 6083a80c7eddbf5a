// The flexible link-list reader of the profile command (and of the Python module and the
// MPI build, which reuse it): one pass over a plain or gzip-compressed file or a pipe,
// through the block source (input/block_source.h) with gzip and the NUL check turned on.
//
// Contract of the format. One link per line, the first two fields the source and target
// node names; further fields (weights) are ignored. Lines whose first non-blank character
// is '#' or '%' are comments; blank lines are skipped; CR LF line ends are accepted (and
// a CR that ends the input's last line is dropped as well); a UTF-8 byte-order mark
// before the first line is skipped. A line longer than 256 MiB or
// holding a NUL byte ends the read (a file is read in bounded memory whatever it holds).
// Fields are separated by any run of tabs and spaces, or, when the first data line holds
// a comma, by commas; an explicit delimiter replaces that choice. With a one-character
// delimiter (a comma, a tab, ...) blanks around a field are trimmed, so labels may hold
// spaces. A field that starts with a double quote is quoted as in RFC 4180: it runs to
// the closing quote, a doubled quote inside stands for one, and the delimiter (or a
// blank) inside is part of the name; the quotes are not.
//
// Header. Asked for, the first data line is skipped; with detection it is skipped when
// its first two names are column words (source/target, from/to, src/dst, node1/node2,
// u/v, any case, quoted or not; a third field such as weight may follow), or when they
// are not numbers and the next data line's are, each time with a note. A first line of
// two non-numbers otherwise is read as a link, with a note naming --header.
//
// Node names. With IdMode::Detect, when every name is a non-negative decimal integer of
// at most 18 significant digits, nodes are those integers (so "007" and "7" are one node)
// and are numbered in increasing order; otherwise every name is a label and labels are
// numbered in order of first appearance, and when some names are integers a note names
// the first line with another name and how many names were not integers. IdMode::Integer
// makes such a name an error on its line; IdMode::Label takes every name as a label
// (numbered in order of first appearance) without a note. The nodes of the network are
// the names the file holds; with declaredNodes = N the nodes are 0 .. N-1 and every name
// must be an integer below N.
//
// Memory and speed. The links are held once, as 32-bit pairs: integer names are kept as
// their values while they fit and numbered in place at the end (a rank from a bitmap of
// the values present); labels by a table of texts. Lines of two canonical integer names
// below 10^9 are parsed on all threads, each block of whole lines cut into one part per
// thread and each part parsed straight into its place in the pair list, in file order;
// the first line of a part that needs more (a label, a quote, a fault) goes on with the
// line-by-line rules from there, so the network, its notes and every error are the same
// for any thread count.
//
// Errors end the read with ReadError (message and line number, 0 when the fault is not
// on a line); memory exhaustion is std::bad_alloc. Notes (EdgeList::notes) say what the
// reader decided where the file left a choice; they never change the network.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velquor {

enum class HeaderMode { Detect, Present, Absent };

// How link-list names become nodes (--ids): detected, integers only, or labels only.
enum class IdMode { Detect, Integer, Label };

// The file formats read (--input-format); Detect tells them by content, then by extension
// (input/network_file.h).
enum class InputFormat { Detect, LinkList, Gml, Pajek, GraphMl, MatrixMarket };

struct EdgeListOptions {
    // 0: any run of tabs and spaces, or commas when the first data line has one.
    // ' ': any run of tabs and spaces. Any other character: that character.
    char delimiter = 0;
    HeaderMode header = HeaderMode::Detect;
    int64_t declaredNodes = -1;  // --nodes N, or -1 when the file's names make the nodes
    IdMode ids = IdMode::Detect;
    InputFormat format = InputFormat::Detect;  // readNetworkFile's choice; readEdgeList reads a link list
    int threads = 0;                           // threads that parse a link list; 0: all processors
    size_t partBytes = size_t{256} << 10;      // least bytes worth a parse thread (tests set it small)
    size_t maxLineBytes = size_t{256} << 20;  // the longest line read (its line feed not counted)
};

// A network as read: nodes 0 .. nodeCount-1, links pairs[2x] -> pairs[2x+1] without
// self-links (repeated links kept: the link table folds them). The reader is the one
// place that drops self-links (dropSelfLinks); what counts a read network takes its pairs.
struct EdgeList {
    int32_t nodeCount = 0;
    std::vector<int32_t> pairs;
    bool labelled = false;            // names are labels (else integer ids)
    std::vector<int64_t> ids;         // integer id of each node (empty when labelled or declared)
    std::vector<std::string> labels;  // label of each node (when labelled)
    uint64_t selfLinks = 0;           // lines that link a node to itself
    uint64_t dataLines = 0;           // lines read as links, self-links included
    bool nodesDeclared = false;       // the file declares its nodes (some may have no link)
    std::vector<std::string> notes;   // what the reader decided, one sentence each (no file name)

    // The id or label of node v, as the output names it.
    std::string nodeName(int32_t v) const;
};

class ReadError : public std::runtime_error {
public:
    ReadError(const std::string& message, uint64_t line) : std::runtime_error(message), line_(line) {}
    uint64_t line() const { return line_; }  // 1-based, 0 when no line is at fault

private:
    uint64_t line_;
};

// Removes the self-links from source, target pairs (the order of the rest kept) and
// answers how many there were. The edge list's own filter, which the Python module's
// other inputs (columns, adjacency) share.
uint64_t dropSelfLinks(std::vector<int32_t>& pairs);

// Reads the file at `path` ("-" is standard input), plain or gzip-compressed (told by
// its magic bytes; concatenated gzip members are read on, other bytes after a member are
// an error). Throws ReadError or std::bad_alloc; never prints.
EdgeList readEdgeList(const std::string& path, const EdgeListOptions& options);

// Reads link-list text already in memory (tests, the Python module). Same contract.
EdgeList parseEdgeList(const std::string& text, const EdgeListOptions& options);

}  // namespace velquor
