// The GML reader: the first "graph [ ... ]" of a GML file, its node and edge lists.
//
// GML is a tree of key-value pairs: a value is a number, a string in double quotes (which
// may run over lines; HTML character entities such as &quot; stand for their characters)
// or a list in brackets. Lines starting with '#' are comments. In the graph list, "node"
// lists give each node's integer "id" and optional "label", "edge" lists an edge's
// "source" and "target" ids, and "directed 1" makes the edges links (without it, or with
// "directed 0", each edge is a mutual pair of links). Every other key, and every list
// nested deeper (graphics), is passed over. Edges may name nodes declared after them; an
// id no node declares is an error. A later graph is passed over, with a note.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/block_source.h"
#include "input/format_parser.h"

namespace velquor {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The whole text as a decimal integer (an optional sign), or false.
bool wholeInteger(std::string_view s, int64_t& value) {
    // Accepts an optional sign and at most 18 digits, so the value stays below 10^18 and cannot
    // overflow int64_t. For example, "-42" reads 4 and then 42, and is negated at the end; "", "+"
    // and "1.5" all return false.
    size_t p = 0;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p == s.size() || s.size() - p > 18) return false;
    value = 0;
    for (; p < s.size(); ++p) {
        if (s[p] < '0' || s[p] > '9') return false;
        value = value * 10 + (s[p] - '0');
    }
    if (negative) value = -value;
    return true;
}

// `s` with the HTML character entities GML writers use replaced by their characters.
std::string unescaped(const std::string& s) {
    // Text with no '&' is returned as it stands, without a scan.
    if (s.find('&') == std::string::npos) return s;
    static const struct {
        const char* name;
        char c;
    } named[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};
    std::string out;
    // The named entities are tried first. Then numeric forms "&#N;" or "&#xN;" whose ';' lies
    // within 10 bytes of the '&' are tried. Any '&' that neither form matches is copied as a plain
    // character.
    for (size_t at = 0; at < s.size();) {
        if (s[at] == '&') {
            bool done = false;
            for (const auto& e : named)
                if (s.compare(at, std::strlen(e.name), e.name) == 0) {
                    out += e.c;
                    at += std::strlen(e.name);
                    done = true;
                    break;
                }
            const size_t semi = s.find(';', at);
            if (!done && at + 2 < s.size() && s[at + 1] == '#' && semi != std::string::npos && semi - at <= 10) {
                const bool hex = s[at + 2] == 'x' || s[at + 2] == 'X';
                char* end = nullptr;
                const unsigned long code = std::strtoul(s.c_str() + at + (hex ? 3 : 2), &end, hex ? 16 : 10);
                // The number must fill everything up to the first ';' and be a Unicode code point
                // from 1 to 0x10FFFF; otherwise the entity is kept as text.
                if (end == s.c_str() + semi && code > 0 && code < 0x110000) {
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xC0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else if (code < 0x10000) {
                        out += static_cast<char>(0xE0 | (code >> 12));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xF0 | (code >> 18));
                        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    at = semi + 1;
                    done = true;
                }
            }
            if (done) continue;
        }
        out += s[at++];
    }
    return out;
}

class GmlParser : public FormatParser {
public:
    void take(const char* p, const char* end) override {
        while (p < end) {
            // Each line is counted before it is scanned, so fail() reports the number of the line
            // being scanned.
            const std::string_view line = nextLine(p, end, p);
            ++line_;
            scan(line);
        }
    }

    uint64_t lines() const override { return line_; }

    EdgeList finish() override {
        // End-of-input checks, in this order: an open string, an open list, a key with no value,
        // and no graph at all.
        if (inString_) throw ReadError("string opened on line " + std::to_string(stringLine_) + " not closed", 0);
        if (!lists_.empty())
            throw ReadError("list opened on line " + std::to_string(lists_.back().line) + " not closed by ']'", 0);
        if (haveKey_) throw ReadError("key '" + key_ + "' without a value at the end", 0);
        if (graphs_ == 0) throw ReadError("no graph list (expected 'graph [' with node and edge lists)", 0);
        // Edges that named nodes declared later hold (-1, -1) placeholders in the pairs; these are
        // filled in now that every node is known. This must happen before mirrorAll, which copies
        // the pairs' current values.
        for (const Pending& e : pending_) {
            builder_.pairs()[e.at] = node(e.source, e.line, "source");
            builder_.pairs()[e.at + 1] = node(e.target, e.line, "target");
        }
        if (!directed_) builder_.mirrorAll();
        EdgeList out;
        out.nodeCount = static_cast<int32_t>(labels_.size());
        out.labelled = true;
        out.labels = std::move(labels_);
        // dataLines counts edge lists, not file lines.
        out.dataLines = edges_;
        builder_.finishInto(out);
        if (graphs_ > 1) out.notes.push_back("the file holds " + std::to_string(graphs_) + " graphs: the first is read");
        return out;
    }

private:
    enum class List { Top, Graph, Node, Edge, Other };
    struct Open {
        List kind;
        uint64_t line;
    };
    struct Pending {
        size_t at;  // index of the edge's source in the pairs
        int64_t source, target;
        uint64_t line;
    };

    [[noreturn]] void fail(const std::string& message) const { throw ReadError(message, line_); }

    List context() const { return lists_.empty() ? List::Top : lists_.back().kind; }

    // A scan is a small state machine that carries over between lines. It tracks a pending key
    // (haveKey_), the stack of open lists, and a string that has not closed yet. Keys and values
    // alternate, and each value is handed to value() together with the innermost list's kind.
    void scan(std::string_view line) {
        size_t at = 0;
        // This continues a string opened on an earlier line. The string's lines are joined with
        // '\n' until a line holding a '"' ends it.
        if (inString_) {
            const size_t close = line.find('"');
            string_.append(line.substr(0, close));
            if (close == std::string_view::npos) {
                string_ += '\n';
                return;
            }
            inString_ = false;
            value(unescaped(string_), true);
            at = close + 1;
        }
        while (at < line.size()) {
            const char c = line[at];
            if (isSpace(c)) {
                ++at;
            } else if (c == '#' && !haveKey_) {
                return;  // a comment to the end of the line
            } else if (c == '[') {
                open();
                ++at;
            } else if (c == ']') {
                close();
                ++at;
            } else if (c == '"') {
                const size_t end = line.find('"', at + 1);
                if (end == std::string_view::npos) {
                    if (!haveKey_) fail("a string where a key was expected");
                    inString_ = true;
                    stringLine_ = line_;
                    string_.assign(line.substr(at + 1));
                    string_ += '\n';
                    return;
                }
                value(unescaped(std::string(line.substr(at + 1, end - at - 1))), true);
                at = end + 1;
            } else {
                size_t end = at;
                // A bare word ends at whitespace, a bracket or a quote. For example, "id 5]" gives
                // the words "id" and "5" and then the ']'.
                while (end < line.size() && !isSpace(line[end]) && line[end] != '[' && line[end] != ']' &&
                       line[end] != '"')
                    ++end;
                word(line.substr(at, end - at));
                at = end;
            }
        }
    }

    void word(std::string_view w) {
        if (!haveKey_) {
            // A key must begin with a letter, so a stray number where a key belongs is reported at
            // once.
            if (!std::isalpha(static_cast<unsigned char>(w[0]))) fail("expected a key, found '" + std::string(w) + "'");
            key_.assign(w);
            haveKey_ = true;
            return;
        }
        value(std::string(w), false);
    }

    void open() {
        if (!haveKey_) fail("expected a key before '['");
        haveKey_ = false;
        const List in = context();
        List kind = List::Other;
        // Only the first top-level "graph" list takes the Graph kind; later graphs are counted and
        // read as Other. Node and edge lists count only directly inside that graph. Every list
        // nested deeper is Other, whose keys value() ignores.
        if (in == List::Top && key_ == "graph") {
            if (++graphs_ == 1) kind = List::Graph;
        } else if (in == List::Graph && key_ == "node") {
            kind = List::Node;
            // Resets the per-list state, so values from the previous node or edge do not carry
            // over.
            nodeId_ = {};
            label_.clear();
            hasLabel_ = false;
        } else if (in == List::Graph && key_ == "edge") {
            kind = List::Edge;
            source_ = target_ = {};
        }
        lists_.push_back({kind, line_});
    }

    void close() {
        if (haveKey_) fail("key '" + key_ + "' without a value before ']'");
        if (lists_.empty()) fail("']' without an open list");
        const Open list = lists_.back();
        lists_.pop_back();
        // A node or edge is recorded when its list closes, once all its keys have been read in
        // whatever order they came.
        if (list.kind == List::Node) endNode(list.line);
        if (list.kind == List::Edge) endEdge(list.line);
    }

    struct Id {
        bool has = false;
        int64_t value = 0;
    };

    void value(const std::string& text, bool quoted) {
        if (!haveKey_) fail("a string where a key was expected");
        haveKey_ = false;
        switch (context()) {
            case List::Graph:
                // Only the exact text "1" makes the graph directed. A later "directed" key
                // overrides an earlier one.
                if (key_ == "directed") directed_ = text == "1";
                break;
            case List::Node:
                if (key_ == "id") nodeId_ = id(text, quoted);
                if (key_ == "label") {
                    label_ = text;
                    hasLabel_ = true;
                }
                break;
            case List::Edge:
                if (key_ == "source") source_ = id(text, quoted);
                if (key_ == "target") target_ = id(text, quoted);
                break;
            default:
                break;
        }
    }

    Id id(const std::string& text, bool quoted) const {
        Id i;
        // A quoted id is refused even when its text is all digits.
        if (quoted || !wholeInteger(text, i.value)) fail("'" + key_ + "' is not an integer: '" + text + "'");
        i.has = true;
        return i;
    }

    void endNode(uint64_t opened) {
        if (!nodeId_.has) throw ReadError("node without an id", opened);
        if (labels_.size() >= static_cast<size_t>(kMaxReadNodes))
            throw ReadError("more than " + std::to_string(kMaxReadNodes) + " nodes", opened);
        // A node's number is its position in labels_, and numbers_ maps its GML id to that number.
        // An id seen a second time is an error.
        const auto [it, added] = numbers_.try_emplace(nodeId_.value, static_cast<int32_t>(labels_.size()));
        if (!added) throw ReadError("node id " + std::to_string(nodeId_.value) + " declared twice", opened);
        // A node without a label is named by its decimal id.
        labels_.push_back(hasLabel_ ? label_ : std::to_string(nodeId_.value));
    }

    void endEdge(uint64_t opened) {
        if (!source_.has || !target_.has)
            throw ReadError(std::string("edge without a ") + (source_.has ? "target" : "source"), opened);
        ++edges_;
        const auto s = numbers_.find(source_.value), t = numbers_.find(target_.value);
        // When both ends are already known, the arc is added at once. Otherwise a (-1, -1)
        // placeholder keeps the edge's place in the order, and pending_ records the index of the
        // placeholder's source so finish() can fill it in.
        if (s != numbers_.end() && t != numbers_.end()) return builder_.arc(s->second, t->second);
        pending_.push_back({builder_.pairs().size(), source_.value, target_.value, opened});
        builder_.arc(-1, -1);
    }

    // `end` names which end of the edge ("source" or "target") the error message reports. `line`
    // is the line where the edge list opened.
    int32_t node(int64_t id, uint64_t line, const char* end) const {
        const auto it = numbers_.find(id);
        if (it == numbers_.end())
            throw ReadError(std::string("edge ") + end + " " + std::to_string(id) + " is no node's id", line);
        return it->second;
    }

    uint64_t line_ = 0;
    // The stack of open lists, each with the line it opened on; unclosed-list errors report that
    // line.
    std::vector<Open> lists_;
    bool haveKey_ = false;
    std::string key_;
    bool inString_ = false;
    // The line where an unfinished string began, and the string's text gathered so far.
    uint64_t stringLine_ = 0;
    std::string string_;

    // graphs_ counts the top-level graph lists; only the first is read. directed_ is set by that
    // graph's "directed" key.
    int graphs_ = 0;
    bool directed_ = false;
    // The id, source and target of the node or edge list being read. `has` tells a missing key
    // apart from the value 0.
    Id nodeId_, source_, target_;
    std::string label_;
    bool hasLabel_ = false;
    std::unordered_map<int64_t, int32_t> numbers_;
    std::vector<std::string> labels_;
    // Edges waiting in finish() for nodes that had not been declared when the edge was read.
    std::vector<Pending> pending_;
    uint64_t edges_ = 0;
    PairBuilder builder_;
};

}  // namespace

std::unique_ptr<FormatParser> makeGmlParser() { return std::make_unique<GmlParser>(); }

}  // namespace velquor
