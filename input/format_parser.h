// The parsers of the network file formats as readNetworkFile (input/network_file.h) drives
// them: each is fed the input's runs of whole lines in order, then asked for the network.
// Internal to input/: the readers' users see only readNetworkFile, readEdgeList and
// parseEdgeList.
//
// Also the parts the formats share: the table of node labels and the builder of pairs
// that turns an undirected edge into a mutual pair and says so in one note.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/edge_list.h"

namespace velquor {

class FormatParser {
public:
    virtual ~FormatParser() = default;
    // Takes a run of whole lines (every one ends with a line feed but, at the input's end,
    // the last). Throws ReadError on a fault in them.
    virtual void take(const char* begin, const char* end) = 0;
    // The lines taken so far: the place of a fault the block source finds after them.
    virtual uint64_t lines() const = 0;
    // The network, once the input has ended. Throws ReadError.
    virtual EdgeList finish() = 0;
};

// `inputBytes`: the input's size when known (0 when not), from which the link list's pair
// list is reserved once its first block shows the bytes per link.
std::unique_ptr<FormatParser> makeLinkListParser(const EdgeListOptions& options, uint64_t inputBytes);
std::unique_ptr<FormatParser> makeGmlParser();
std::unique_ptr<FormatParser> makePajekParser();
std::unique_ptr<FormatParser> makeGraphMlParser();
std::unique_ptr<FormatParser> makeMatrixMarketParser();

// The most nodes a network read can have (node numbers are 32-bit, one kept free).
constexpr int64_t kMaxReadNodes = INT32_MAX - 1;

// Node labels numbered in order of first appearance (the bytes of all in one text).
class LabelTable {
public:
    // The number of `label`, a new one when it is new. Throws ReadError past kMaxReadNodes.
    int32_t number(std::string_view label);
    // The number of `label`, or -1 when it has none.
    int32_t find(std::string_view label) const;
    int32_t size() const { return static_cast<int32_t>(ends_.size()); }
    std::string_view label(int32_t v) const;
    // The labels by number; the table is left empty.
    std::vector<std::string> take();

private:
    size_t slotOf(std::string_view label, uint32_t hash) const;  // its slot, or the empty one it would take
    void grow();

    std::string bytes_;            // every label, one after another
    std::vector<size_t> ends_;     // where each label's bytes end
    std::vector<uint32_t> hashes_;  // each label's hash
    std::vector<int32_t> slots_;   // label numbers, -1 in an empty slot
};

// The links of a read: arcs as they come, an undirected edge as the two arcs of a mutual
// pair (a self-loop once), counted for the note.
class PairBuilder {
public:
    void arc(int32_t a, int32_t b) {
        pairs_.push_back(a);
        pairs_.push_back(b);
    }
    void edge(int32_t a, int32_t b) {
        arc(a, b);
        if (a != b) arc(b, a);
        ++edges_;
    }
    // Every arc taken so far becomes an undirected edge (its mutual pair).
    void mirrorAll() {
        const size_t arcs = pairs_.size();
        for (size_t x = 0; x < arcs; x += 2) {
            ++edges_;
            if (pairs_[x] != pairs_[x + 1]) arc(pairs_[x + 1], pairs_[x]);
        }
    }
    std::vector<int32_t>& pairs() { return pairs_; }
    // Into `out`: the pairs with self-links dropped (counted), and the note on undirected
    // edges when there were any.
    void finishInto(EdgeList& out);

private:
    std::vector<int32_t> pairs_;
    uint64_t edges_ = 0;
};

// The whole token as a count a file declares: a non-negative integer of at most 18 digits
// (below 10^18), or -1 for anything else (a sign, other characters, more digits).
int64_t counted(std::string_view s);

// "12,345": a count as the notes write it.
std::string countText(uint64_t n);

}  // namespace velquor
