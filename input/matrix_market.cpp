// The Matrix Market reader: a square coordinate matrix as a network.
//
// The banner "%%MatrixMarket matrix coordinate FIELD SYMMETRY" (any case) comes first;
// FIELD is pattern, integer, real or complex, SYMMETRY general, symmetric,
// skew-symmetric or hermitian. Lines starting with '%' are comments; then the size line
// "N N ENTRIES", then ENTRIES lines "i j [value [imaginary]]" with 1-based i and j. An
// entry whose value is not zero (every entry of a pattern matrix) is the link i -> j; in
// a symmetric, skew-symmetric or hermitian matrix an entry off the diagonal stands for
// both (i, j) and (j, i), a mutual pair. The N nodes are named 1 .. N, rows without
// links included. Dense "array" matrices and matrices that are not square are refused.
#include <cstdlib>
#include <string>
#include <vector>

#include "input/block_source.h"
#include "input/format_parser.h"

namespace velquor {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        const size_t from = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        if (at > from) out.push_back(line.substr(from, at - from));
    }
    return out;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

class MatrixMarketParser : public FormatParser {
public:
    void take(const char* p, const char* end) override {
        while (p < end) {
            const std::string_view line = nextLine(p, end, p);
            ++line_;
            addLine(line);
        }
    }

    uint64_t lines() const override { return line_; }

    EdgeList finish() override {
        if (line_ == 0) throw ReadError("empty file (expected a %%MatrixMarket banner)", 0);
        if (size_ < 0) throw ReadError("no size line (expected \"ROWS COLUMNS ENTRIES\")", 0);
        if (read_ < entries_)
            throw ReadError("the matrix ends after " + std::to_string(read_) + " of its " + std::to_string(entries_) +
                                " entries",
                            0);
        EdgeList out;
        out.nodeCount = static_cast<int32_t>(size_);
        out.ids.resize(static_cast<size_t>(size_));
        for (int64_t v = 0; v < size_; ++v) out.ids[static_cast<size_t>(v)] = v + 1;
        out.dataLines = read_;
        builder_.finishInto(out);
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw ReadError(message, line_); }

    void addLine(std::string_view line) {
        if (line_ == 1) return banner(line);
        size_t at = 0;
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size() || line[at] == '%') return;
        const std::vector<std::string_view> t = tokens(line);
        if (size_ < 0) return sizeLine(t);
        entry(t);
    }

    void banner(std::string_view line) {
        const std::vector<std::string_view> t = tokens(line);
        if (t.empty() || lowered(t[0]) != "%%matrixmarket")
            fail("expected the banner \"%%MatrixMarket matrix coordinate FIELD SYMMETRY\"");
        if (t.size() < 5 || lowered(t[1]) != "matrix")
            fail("expected \"%%MatrixMarket matrix coordinate FIELD SYMMETRY\"");
        const std::string layout = lowered(t[2]), field = lowered(t[3]), symmetry = lowered(t[4]);
        if (layout == "array") fail("a dense (array) matrix is not read: a network is read from a coordinate matrix");
        if (layout != "coordinate") fail("'" + std::string(t[2]) + "' is not a matrix layout (expected coordinate)");
        if (field == "pattern") values_ = 0;
        else if (field == "integer" || field == "real") values_ = 1;
        else if (field == "complex") values_ = 2;
        else fail("'" + std::string(t[3]) + "' is not a field (expected pattern, integer, real or complex)");
        if (symmetry == "general") mirrored_ = false;
        else if (symmetry == "symmetric" || symmetry == "skew-symmetric" || symmetry == "hermitian") mirrored_ = true;
        else fail("'" + std::string(t[4]) + "' is not a symmetry (expected general, symmetric, skew-symmetric or hermitian)");
    }

    void sizeLine(const std::vector<std::string_view>& t) {
        if (t.size() != 3 || counted(t[0]) < 0 || counted(t[1]) < 0 || counted(t[2]) < 0)
            fail("expected the size line \"ROWS COLUMNS ENTRIES\"");
        if (counted(t[0]) != counted(t[1]))
            fail("a network's matrix is square: " + std::string(t[0]) + " rows, " + std::string(t[1]) + " columns");
        size_ = counted(t[0]);
        if (size_ > kMaxReadNodes) fail("more than " + std::to_string(kMaxReadNodes) + " rows");
        entries_ = counted(t[2]);
    }

    void entry(const std::vector<std::string_view>& t) {
        if (read_ == entries_) fail("more entries than the " + std::to_string(entries_) + " of the size line");
        const size_t want = 2 + static_cast<size_t>(values_);
        if (t.size() < want)
            fail("expected \"ROW COLUMN" + std::string(values_ == 0 ? "" : values_ == 1 ? " VALUE" : " REAL IMAGINARY") +
                 "\"");
        const int32_t i = index(t[0], "row"), j = index(t[1], "column");
        ++read_;
        bool link = values_ == 0;
        for (size_t x = 2; x < want; ++x) link = link || number(t[x]) != 0;
        if (!link) return;
        if (mirrored_) builder_.edge(i, j);
        else builder_.arc(i, j);
    }

    int32_t index(std::string_view s, const char* what) const {
        const int64_t v = counted(s);
        if (v < 1 || v > size_)
            fail("'" + std::string(s) + "' is not a " + what + " from 1 to " + std::to_string(size_));
        return static_cast<int32_t>(v - 1);
    }

    double number(std::string_view s) const {
        const std::string text(s);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) fail("'" + text + "' is not a number");
        return v;
    }

    uint64_t line_ = 0;
    int values_ = 0;  // values per entry: 0 pattern, 1 integer or real, 2 complex
    bool mirrored_ = false;
    int64_t size_ = -1;
    int64_t entries_ = 0;
    int64_t read_ = 0;
    PairBuilder builder_;
};

}  // namespace

std::unique_ptr<FormatParser> makeMatrixMarketParser() { return std::make_unique<MatrixMarketParser>(); }

}  // namespace velquor
