// The Pajek reader: the first network of a .net or .paj file.
//
// Sections start with a line of '*' and a word (any case): "*vertices N" declares the
// vertices 1 .. N, each line after it "number [label [x y z] ...]" names one (a label in
// double quotes may hold blanks); "*arcs" lines "from to [weight ...]" are links, "*edges"
// lines undirected edges; "*arcslist" and "*edgeslist" lines "from to to ..." give one
// vertex's links or edges; "*matrix" is N rows of N values, a non-zero value at row i,
// column j a link i -> j. A count or a name after a section word ("*arcs 12", "*arcs :2
// "name"") is passed over. "*network NAME" starts a network: a second network (a
// "*network" or "*vertices" line after the first network's vertices) ends the read, with
// a note, and the sections of other data in a .paj file (*partition, *vector, ...) are
// passed over. Lines starting with '%' are comments.
#include <cstring>
#include <string>
#include <vector>

#include "input/block_source.h"
#include "input/format_parser.h"

namespace velquor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The next token of `line` from `at` (a quoted one without its quotes), or false at the end.
bool nextToken(std::string_view line, size_t& at, std::string_view& token) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size()) return false;
    if (line[at] == '"') {
        const size_t close = line.find('"', at + 1);
        const size_t end = close == std::string_view::npos ? line.size() : close;
        token = line.substr(at + 1, end - at - 1);
        at = close == std::string_view::npos ? line.size() : close + 1;
        return true;
    }
    const size_t from = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    token = line.substr(from, at - from);
    return true;
}

std::string lowerWord(std::string_view line) {
    std::string word;
    for (size_t x = 1; x < line.size() && !isBlank(line[x]) && line[x] != ':'; ++x)
        word += static_cast<char>(line[x] >= 'A' && line[x] <= 'Z' ? line[x] - 'A' + 'a' : line[x]);
    return word;
}

class PajekParser : public FormatParser {
public:
    void take(const char* p, const char* end) override {
        while (p < end && !ended_) {
            const std::string_view line = nextLine(p, end, p);
            ++line_;
            addLine(line);
        }
    }

    uint64_t lines() const override { return line_; }

    EdgeList finish() override {
        if (vertices_ < 0) throw ReadError("no *vertices line (expected \"*vertices N\" before the links)", 0);
        endMatrix();
        EdgeList out;
        out.nodeCount = static_cast<int32_t>(vertices_);
        out.labelled = true;
        out.labels.resize(static_cast<size_t>(vertices_));
        for (size_t v = 0; v < labels_.size(); ++v)
            out.labels[v] = labelled_[v] ? std::move(labels_[v]) : std::to_string(v + 1);
        out.dataLines = links_;
        builder_.finishInto(out);
        if (ended_) out.notes.push_back("line " + std::to_string(endLine_) + " starts a second network: the first is read");
        return out;
    }

private:
    enum class Section { None, Vertices, Arcs, Edges, ArcsList, EdgesList, Matrix, Other };

    [[noreturn]] void fail(const std::string& message) const { throw ReadError(message, line_); }

    void addLine(std::string_view line) {
        size_t at = 0;
        while (at < line.size() && isBlank(line[at])) ++at;
        line.remove_prefix(at);
        if (line.empty() || line[0] == '%') return;
        if (line[0] == '*') return startSection(line);
        switch (section_) {
            case Section::None: fail("expected a section line such as \"*vertices N\" (this is read as Pajek)");
            case Section::Vertices: return vertex(line);
            case Section::Arcs: return link(line, false);
            case Section::Edges: return link(line, true);
            case Section::ArcsList: return list(line, false);
            case Section::EdgesList: return list(line, true);
            case Section::Matrix: return matrixRow(line);
            case Section::Other: return;
        }
    }

    void startSection(std::string_view line) {
        const std::string word = lowerWord(line);
        if (word == "network" || word == "vertices") {
            if (vertices_ >= 0) {  // a second network
                endMatrix();
                ended_ = true;
                endLine_ = line_;
                return;
            }
            if (word == "network") {
                section_ = Section::None;
                return;
            }
            size_t at = 1 + word.size();
            std::string_view count;
            if (!nextToken(line, at, count) || counted(count) < 0)
                fail("expected \"*vertices N\" with N the number of vertices");
            vertices_ = counted(count);
            if (vertices_ > kMaxReadNodes) fail("more than " + std::to_string(kMaxReadNodes) + " vertices");
            labels_.resize(static_cast<size_t>(vertices_));
            labelled_.assign(static_cast<size_t>(vertices_), false);
            section_ = Section::Vertices;
            return;
        }
        Section next = Section::Other;
        if (word == "arcs") next = Section::Arcs;
        if (word == "edges") next = Section::Edges;
        if (word == "arcslist") next = Section::ArcsList;
        if (word == "edgeslist") next = Section::EdgesList;
        if (word == "matrix") next = Section::Matrix;
        if (next == Section::Other) {
            static const char* const otherData[] = {"partition", "vector", "permutation", "cluster", "hierarchy"};
            for (const char* w : otherData)
                if (word == w) {
                    endMatrix();
                    section_ = Section::Other;
                    return;
                }
            fail("unknown section *" + word + " (expected *vertices, *arcs, *edges, *arcslist, *edgeslist or *matrix)");
        }
        if (vertices_ < 0) fail("*" + word + " before *vertices (expected \"*vertices N\" first)");
        endMatrix();
        section_ = next;
        cell_ = 0;
    }

    // A *matrix section ends after exactly N rows.
    void endMatrix() const {
        if (section_ == Section::Matrix && cell_ != vertices_ * vertices_)
            throw ReadError("*matrix ends after " + std::to_string(cell_) + " values, expected " +
                                std::to_string(vertices_) + " rows of " + std::to_string(vertices_),
                            line_);
    }

    int32_t vertexNumber(std::string_view token) const {
        const int64_t v = counted(token);
        if (v < 1 || v > vertices_)
            fail("'" + std::string(token) + "' is not a vertex number from 1 to " + std::to_string(vertices_));
        return static_cast<int32_t>(v - 1);
    }

    void vertex(std::string_view line) {
        size_t at = 0;
        std::string_view token;
        nextToken(line, at, token);
        const int32_t v = vertexNumber(token);
        if (nextToken(line, at, token)) {
            labels_[static_cast<size_t>(v)] = std::string(token);
            labelled_[static_cast<size_t>(v)] = true;
        }
    }

    void link(std::string_view line, bool undirected) {
        size_t at = 0;
        std::string_view from, to;
        nextToken(line, at, from);
        if (!nextToken(line, at, to)) fail("expected two vertex numbers, found one");
        add(vertexNumber(from), vertexNumber(to), undirected);
    }

    void list(std::string_view line, bool undirected) {
        size_t at = 0;
        std::string_view token;
        nextToken(line, at, token);
        const int32_t from = vertexNumber(token);
        while (nextToken(line, at, token)) add(from, vertexNumber(token), undirected);
    }

    void matrixRow(std::string_view line) {
        size_t at = 0;
        std::string_view token;
        while (nextToken(line, at, token)) {
            if (cell_ >= vertices_ * vertices_) fail("*matrix has more than " + std::to_string(vertices_) + " rows");
            char* end = nullptr;
            const std::string text(token);
            const double value = std::strtod(text.c_str(), &end);
            if (end != text.c_str() + text.size()) fail("'" + text + "' in *matrix is not a number");
            if (value != 0)
                add(static_cast<int32_t>(cell_ / vertices_), static_cast<int32_t>(cell_ % vertices_), false);
            ++cell_;
        }
    }

    void add(int32_t from, int32_t to, bool undirected) {
        ++links_;
        if (undirected) builder_.edge(from, to);
        else builder_.arc(from, to);
    }

    uint64_t line_ = 0;
    Section section_ = Section::None;
    int64_t vertices_ = -1;
    std::vector<std::string> labels_;
    std::vector<bool> labelled_;
    int64_t cell_ = 0;  // *matrix cells read
    uint64_t links_ = 0;
    bool ended_ = false;
    uint64_t endLine_ = 0;
    PairBuilder builder_;
};

}  // namespace

std::unique_ptr<FormatParser> makePajekParser() { return std::make_unique<PajekParser>(); }

}  // namespace velquor
