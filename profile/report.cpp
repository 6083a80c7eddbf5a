// The census table writers (layout in the header).
#include "profile/report.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "velquor_paths.h"

namespace velquor {

// The order of the table rows: each of the 16 triad types appears once. The covariance output uses
// the same order for its rows and columns.
const int kTableTypes[kTriadTypeCount] = {0, 1, 2, 3, 5, 7, 4, 8, 12, 6, 10, 9, 13, 11, 14, 15};

namespace {

std::string classField(int type) {
    const int c = motifClassOfType(type);
    // Types of class 0 (the unconnected types) get an empty class field. The JSON writer prints
    // that as null.
    return c == 0 ? std::string() : std::to_string(c);
}

// A statistic as text with `digits` significant digits; "" when not a number (undefined).
std::string number(double x, int digits = 6) {
    // A NaN becomes "", which the delimited tables write as an empty field and the JSON writers as
    // null.
    if (std::isnan(x)) return "";
    char text[40];
    // For example, 0.123456789 with 6 digits gives "0.123457".
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    return text;
}

constexpr int kStatistics = 5;
constexpr const char* kStatisticNames[kStatistics] = {"mean", "sd", "z", "p", "sp"};

// The statistics of class c (1 .. 13) in the column order of kStatisticNames.
std::array<std::string, kStatistics> statistics(const Significance& s, int c) {
    const size_t x = static_cast<size_t>(c - 1);
    const bool z = s.zDefined[x];
    // z and sp are left empty whenever zDefined is false, whatever value is stored. mean, sd and p
    // are always formatted, so they are empty only when NaN.
    return {number(s.mean[x], 10), number(s.sd[x], 10), z ? number(s.z[x]) : "", number(s.p[x]),
            z ? number(s.profile[x]) : ""};
}

// The statistics of the row of `type`: empty without significance; against randomised
// networks those of its class (none for the unconnected types); against U|MAN its own mean,
// sd and z, no p, and its class's sp.
std::array<std::string, kStatistics> rowStatistics(const CensusReport& report, int type) {
    const int c = motifClassOfType(type);
    if (report.significance == nullptr) return {};
    // With randomised networks, a class-0 type gets five empty fields, so each row still has as
    // many fields as the header.
    if (report.uman == nullptr) return c == 0 ? std::array<std::string, kStatistics>{} : statistics(*report.significance, c);
    const UmanSignificance& u = *report.uman;
    const size_t t = static_cast<size_t>(type);
    // The U|MAN moments are indexed by type, not by class, and p is always empty. sp is element 4
    // of the class statistics, so this path also dereferences report.significance.
    return {number(u.mean[t], 10), number(u.sd[t], 10), u.zDefined[t] ? number(u.z[t]) : "", "",
            c == 0 ? "" : statistics(*report.significance, c)[4]};
}

void writeDelimited(std::ostream& out, const CensusReport& report, char sep) {
    out << "class" << sep << "type" << sep << "count";
    // The statistic columns appear only with significance, matching the per-row test below.
    if (report.significance != nullptr)
        for (const char* name : kStatisticNames) out << sep << name;
    out << '\n';
    for (int t : kTableTypes) {
        out << classField(t) << sep << kTriadTypeNames[t] << sep << toDecimal(report.census.counts[t]);
        if (report.significance != nullptr)
            for (const std::string& value : rowStatistics(report, t)) out << sep << value;
        out << '\n';
    }
}

std::string jsonStatistics(const CensusReport& report, int type) {
    // No statistic keys are written without significance, or for an unconnected type against
    // randomised networks. Against U|MAN, every type gets all five keys.
    if (report.significance == nullptr || (report.uman == nullptr && motifClassOfType(type) == 0)) return "";
    const std::array<std::string, kStatistics> values = rowStatistics(report, type);
    std::string text;
    for (int x = 0; x < kStatistics; ++x)
        text += std::string(", \"") + kStatisticNames[x] + "\": " +
                (values[static_cast<size_t>(x)].empty() ? "null" : values[static_cast<size_t>(x)]);
    return text;
}

// 17 significant digits are enough for a double to read back as the same value.
std::string covarianceNumber(double x) { return number(x, 17); }

void writeJsonCovariance(std::ostream& out, const UmanSignificance& u) {
    out << "  \"covariance\": [\n";
    // Row and column are positions in kTableTypes, mapped to type indices, so the matrix follows
    // the order of the "types" array.
    for (size_t row = 0; row < kTriadTypeCount; ++row) {
        out << "    [";
        for (size_t col = 0; col < kTriadTypeCount; ++col)
            out << (col > 0 ? ", " : "")
                << covarianceNumber(u.covariance[static_cast<size_t>(kTableTypes[row])][static_cast<size_t>(kTableTypes[col])]);
        out << (row + 1 < kTriadTypeCount ? "],\n" : "]\n");
    }
    out << "  ]\n";
}

void writeJson(std::ostream& out, const CensusReport& report) {
    const FullCensus& census = report.census;
    out << "{\n  \"input\": " << jsonString(report.input) << ",\n  \"nodes\": " << census.nodes
        << ",\n  \"links\": " << census.links << ",\n  \"size\": 3,\n";
    if (report.uman != nullptr)
        out << "  \"uman\": {\"mutual\": " << report.uman->dyads.mutual << ", \"asymmetric\": " << report.uman->dyads.asymmetric
            << ", \"null\": " << toDecimal(report.uman->dyads.null()) << "},\n";
    else if (report.significance != nullptr)
        out << "  \"random\": {\"networks\": " << report.significance->networks
            << ", \"switchesPerLink\": " << number(report.nullRun.switchesPerLink) << ", \"seed\": " << report.nullRun.seed
            << ", \"pFloor\": " << number(2.0 / (report.significance->networks + 1.0)) << "},\n";
    out << "  \"types\": [\n";
    for (int x = 0; x < kTriadTypeCount; ++x) {
        const int t = kTableTypes[x];
        const std::string c = classField(t);
        out << "    {\"class\": " << (c.empty() ? "null" : c) << ", \"type\": \"" << kTriadTypeNames[t]
            << "\", \"count\": " << toDecimal(census.counts[t]) << jsonStatistics(report, t) << '}'
            << (x + 1 < kTriadTypeCount ? ",\n" : "\n");
    }
    // The comma after the types array is written only when the covariance member follows it.
    out << (report.uman != nullptr ? "  ],\n" : "  ]\n");
    if (report.uman != nullptr) writeJsonCovariance(out, *report.uman);
    out << "}\n";
}

// A field of a delimited table: quoted (quotes doubled) when it holds the separator, a quote
// or a line end, in CSV; in TSV such characters are written as spaces.
std::string field(const std::string& text, char sep) {
    // A fast path returns the text unchanged when it holds no separator, quote or line end. In TSV
    // a quote triggers the copy but is kept; only the separator, CR and LF turn into spaces. In
    // CSV, say "hi" becomes "say ""hi""" wrapped in quotes.
    if (text.find_first_of(std::string(1, sep) + "\"\r\n") == std::string::npos) return text;
    if (sep != ',') {
        std::string plain = text;
        for (char& ch : plain)
            if (ch == sep || ch == '\r' || ch == '\n') ch = ' ';
        return plain;
    }
    std::string quoted = "\"";
    for (char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

// `table` with `first` and the separator before every line (the header gets `header`).
void prefixLines(std::ostream& out, const std::string& table, const std::string& header, const std::string& first,
                 char sep, bool withHeader) {
    size_t at = 0;
    bool isHeader = true;
    // The first line of `table` is the header. It is written with `header` in front, or skipped
    // when withHeader is false, so a batch shows one header line for all its networks. Every table
    // passed here ends each line with '\n'.
    while (at < table.size()) {
        const size_t end = table.find('\n', at);
        if (!isHeader || withHeader) out << (isHeader ? header : first) << sep << table.substr(at, end - at) << '\n';
        isHeader = false;
        at = end + 1;
    }
}

std::string delimitedText(const CensusReport& report, char sep) {
    std::ostringstream text;
    writeDelimited(text, report, sep);
    return text.str();
}

std::string classNames(const std::vector<int>& classes, char sep, bool withType) {
    std::string text;
    // Each class is preceded by the separator, so the list follows a label directly. withType
    // appends a space and the type name, e.g. ",7 FFL".
    for (int c : classes) text += sep + std::to_string(c) + (withType ? std::string(" ") + triadTypeName(c) : "");
    return text;
}

void writeMatrix(std::ostream& out, const std::vector<CensusReport>& reports, const ProfileCorrelation& k, char sep) {
    // A blank line parts the matrix from the tables above it. The matrix is square, with the
    // network names as column headings and row labels; an undefined r is an empty field.
    out << "\nclasses" << classNames(k.classes, sep, false) << "\nleft out" << classNames(k.leftOut, sep, true)
        << "\ncorrelation";
    for (const CensusReport& r : reports) out << sep << field(r.input, sep);
    out << '\n';
    for (size_t a = 0; a < reports.size(); ++a) {
        out << field(reports[a].input, sep);
        for (size_t b = 0; b < reports.size(); ++b) out << sep << number(k.r[a][b]);
        out << '\n';
    }
}

std::string jsonList(const std::vector<int>& values) {
    std::string text = "[";
    for (size_t x = 0; x < values.size(); ++x) text += (x > 0 ? ", " : "") + std::to_string(values[x]);
    return text + "]";
}

void writeBatchJson(std::ostream& out, const std::vector<CensusReport>& reports, const ProfileCorrelation* correlation) {
    out << "{\n\"networks\": [\n";
    for (size_t x = 0; x < reports.size(); ++x) {
        std::ostringstream object;
        writeJson(object, reports[x]);
        const std::string text = object.str();
        // Each network's object is written by writeJson; its final '\n' is cut so that a comma can
        // follow the closing brace.
        out << text.substr(0, text.size() - 1) << (x + 1 < reports.size() ? ",\n" : "\n");
    }
    if (correlation == nullptr) {
        out << "]\n}\n";
        return;
    }
    const ProfileCorrelation& k = *correlation;
    out << "],\n\"correlation\": {\n  \"networks\": [";
    for (size_t x = 0; x < reports.size(); ++x) out << (x > 0 ? ", " : "") << jsonString(reports[x].input);
    out << "],\n  \"classes\": " << jsonList(k.classes) << ",\n  \"leftOut\": " << jsonList(k.leftOut)
        << ",\n  \"r\": [\n";
    for (size_t a = 0; a < reports.size(); ++a) {
        out << "    [";
        for (size_t b = 0; b < reports.size(); ++b) {
            const std::string r = number(k.r[a][b]);
            // An undefined (NaN) correlation becomes JSON null.
            out << (b > 0 ? ", " : "") << (r.empty() ? "null" : r);
        }
        out << (a + 1 < reports.size() ? "],\n" : "]\n");
    }
    out << "  ]\n}\n}\n";
}

// The statistics of 4-node class index x (0 .. 217); empty fields for the disconnected
// classes, which come after the 199 connected ones the significance covers.
std::array<std::string, kStatistics> quadStatistics(const Significance* s, int x) {
    // x counts from 0, and statistics() takes 1-based classes, hence x + 1. Indices from
    // kQuadConnectedClassCount on are the disconnected classes and get empty fields.
    if (s == nullptr || x >= kQuadConnectedClassCount) return {};
    return statistics(*s, x + 1);
}

void writeQuadDelimited(std::ostream& out, const QuadCensusReport& report, char sep) {
    // The comment line is written only for TSV; CSV output begins directly with the header.
    if (sep == '\t')
        out << "# 4-node classes: igraph_isoclass is igraph's number of the class (Graph.isoclass, motifs_randesu "
               "size=4); every class and its node positions drawn in "
            << kQuadAtlasPath << '\n';
    out << "class" << sep << "igraph_isoclass" << sep << "connected" << sep << "skeleton" << sep << "representative" << sep << "count";
    if (report.significance != nullptr)
        for (const char* name : kStatisticNames) out << sep << name;
    out << '\n';
    for (int x = 0; x < kQuadClassCount; ++x) {
        const QuadClassInfo& info = quadClass(x);
        out << info.number << sep << info.igraphIsoclass << sep << (info.connected ? "yes" : "no") << sep << info.skeleton << sep << info.representative
            << sep << toDecimal(report.counts[static_cast<size_t>(x)]);
        if (report.significance != nullptr)
            for (const std::string& value : quadStatistics(report.significance, x)) out << sep << value;
        out << '\n';
    }
}

void writeQuadJson(std::ostream& out, const QuadCensusReport& report) {
    out << "{\n  \"input\": " << jsonString(report.input) << ",\n  \"nodes\": " << report.nodes
        << ",\n  \"links\": " << report.links << ",\n  \"size\": 4,\n  \"atlas\": " << jsonString(kQuadAtlasPath)
        << ",\n";
    if (report.significance != nullptr)
        out << "  \"random\": {\"networks\": " << report.significance->networks
            << ", \"switchesPerLink\": " << number(report.nullRun.switchesPerLink) << ", \"seed\": " << report.nullRun.seed
            << "},\n";
    out << "  \"classes\": [\n";
    for (int x = 0; x < kQuadClassCount; ++x) {
        const QuadClassInfo& info = quadClass(x);
        out << "    {\"class\": " << info.number << ", \"igraph_isoclass\": " << info.igraphIsoclass << ", \"connected\": " << (info.connected ? "true" : "false")
            << ", \"skeleton\": " << jsonString(info.skeleton) << ", \"representative\": \"" << info.representative
            << "\", \"count\": " << toDecimal(report.counts[static_cast<size_t>(x)]);
        // In JSON the disconnected classes get no statistic keys at all, where the delimited table
        // gives them empty fields.
        if (report.significance != nullptr && x < kQuadConnectedClassCount) {
            const std::array<std::string, kStatistics> values = quadStatistics(report.significance, x);
            for (int k = 0; k < kStatistics; ++k)
                out << ", \"" << kStatisticNames[k] << "\": "
                    << (values[static_cast<size_t>(k)].empty() ? "null" : values[static_cast<size_t>(k)]);
        }
        out << '}' << (x + 1 < kQuadClassCount ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
}

// The length of the well-formed UTF-8 sequence starting at text[i] (a byte >= 0x80):
// 2 .. 4, or 0 when there is none (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, a sequence cut short).
size_t utf8SequenceLength(const std::string& text, size_t i) {
    // Past the end of the text, the lambda yields 0, which lies outside every accepted byte range,
    // so a sequence cut short gives 0.
    const auto byte = [&text](size_t k) -> unsigned char { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    const unsigned char c = byte(i);
    size_t n = 0;
    // The narrowed second-byte ranges reject overlong and out-of-range forms. After E0 it must be
    // A0..BF (no overlong 3-byte form); after ED, 80..9F (no surrogates); after F0, 90..BF (no
    // overlong 4-byte form); after F4, 80..8F (nothing above U+10FFFF). Lead bytes C0, C1 and
    // F5..FF fall to the else branch.
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Every byte after the second must be a continuation byte, 80..BF.
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return n;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string s = "\"";
    auto escape = [&s](unsigned char c) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        s += escaped;
    };
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            escape(c);
            ++i;
        } else if (c < 0x80) {
            s += static_cast<char>(c);
            ++i;
        } else if (const size_t n = utf8SequenceLength(text, i)) {
            // A valid multi-byte sequence is copied unchanged, so well-formed UTF-8 passes through
            // without escapes.
            s.append(text, i, n);
            i += n;
        } else {
            escape(c);  // a byte of no valid UTF-8 sequence: \u00XX of its value
            ++i;
        }
    }
    return s + "\"";
}

void writeCensus(std::ostream& out, const CensusReport& report, OutputFormat format) {
    if (format == OutputFormat::Json) return writeJson(out, report);
    writeDelimited(out, report, format == OutputFormat::Csv ? ',' : '\t');
}

void writeBatch(std::ostream& out, const std::vector<CensusReport>& reports, const ProfileCorrelation* correlation,
                OutputFormat format) {
    if (format == OutputFormat::Json) return writeBatchJson(out, reports, correlation);
    const char sep = format == OutputFormat::Csv ? ',' : '\t';
    for (size_t x = 0; x < reports.size(); ++x)
        prefixLines(out, delimitedText(reports[x], sep), "network", field(reports[x].input, sep), sep, x == 0);
    if (correlation != nullptr) writeMatrix(out, reports, *correlation, sep);
}

void writeCovariance(std::ostream& out, const std::vector<CensusReport>& reports, char sep) {
    for (size_t x = 0; x < reports.size(); ++x) {
        std::ostringstream table;
        table << "type";
        for (int t : kTableTypes) table << sep << kTriadTypeNames[t];
        table << '\n';
        for (int a : kTableTypes) {
            table << kTriadTypeNames[a];
            for (int b : kTableTypes)
                table << sep << covarianceNumber(reports[x].uman->covariance[static_cast<size_t>(a)][static_cast<size_t>(b)]);
            table << '\n';
        }
        // A single report gets the bare table; several get a leading network column and one shared
        // header line.
        if (reports.size() == 1) out << table.str();
        else prefixLines(out, table.str(), "network", field(reports[x].input, sep), sep, x == 0);
    }
}

void writeQuadCensus(std::ostream& out, const QuadCensusReport& report, OutputFormat format) {
    if (format == OutputFormat::Json) return writeQuadJson(out, report);
    writeQuadDelimited(out, report, format == OutputFormat::Csv ? ',' : '\t');
}

}  // namespace velquor
