// The census table writers (layout in the header).
#include "profile/report.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace velquor {

namespace {

std::string classField(int type) {
    const int c = motifClassOfType(type);
    return c == 0 ? std::string() : std::to_string(c);
}

// A statistic as text with `digits` significant digits; "" when not a number (undefined).
std::string number(double x, int digits = 6) {
    if (std::isnan(x)) return "";
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    return text;
}

constexpr int kStatistics = 5;
constexpr const char* kStatisticNames[kStatistics] = {"mean", "sd", "z", "p", "sp"};

// The statistics of class c (1 .. 13) in the column order of kStatisticNames.
std::array<std::string, kStatistics> statistics(const Significance& s, int c) {
    const size_t x = static_cast<size_t>(c - 1);
    const bool z = s.zDefined[x];
    return {number(s.mean[x], 10), number(s.sd[x], 10), z ? number(s.z[x]) : "", number(s.p[x]),
            z ? number(s.profile[x]) : ""};
}

void writeDelimited(std::ostream& out, const CensusReport& report, char sep) {
    out << "class" << sep << "type" << sep << "count";
    if (report.significance != nullptr)
        for (const char* name : kStatisticNames) out << sep << name;
    out << '\n';
    for (int t = 0; t < kTriadTypeCount; ++t) {
        out << classField(t) << sep << kTriadTypeNames[t] << sep << toDecimal(report.census.counts[t]);
        const int c = motifClassOfType(t);
        if (report.significance != nullptr)
            for (int x = 0; x < kStatistics; ++x) out << sep << (c == 0 ? "" : statistics(*report.significance, c)[static_cast<size_t>(x)]);
        out << '\n';
    }
}

std::string jsonStatistics(const CensusReport& report, int type) {
    const int c = motifClassOfType(type);
    if (report.significance == nullptr || c == 0) return "";
    const std::array<std::string, kStatistics> values = statistics(*report.significance, c);
    std::string text;
    for (int x = 0; x < kStatistics; ++x)
        text += std::string(", \"") + kStatisticNames[x] + "\": " +
                (values[static_cast<size_t>(x)].empty() ? "null" : values[static_cast<size_t>(x)]);
    return text;
}

void writeJson(std::ostream& out, const CensusReport& report) {
    const FullCensus& census = report.census;
    out << "{\n  \"input\": " << jsonString(report.input) << ",\n  \"nodes\": " << census.nodes
        << ",\n  \"links\": " << census.links << ",\n  \"size\": 3,\n";
    if (report.significance != nullptr)
        out << "  \"random\": {\"networks\": " << report.significance->networks
            << ", \"switchesPerLink\": " << number(report.nullRun.switchesPerLink) << ", \"seed\": " << report.nullRun.seed
            << "},\n";
    out << "  \"types\": [\n";
    for (int t = 0; t < kTriadTypeCount; ++t) {
        const std::string c = classField(t);
        out << "    {\"class\": " << (c.empty() ? "null" : c) << ", \"type\": \"" << kTriadTypeNames[t]
            << "\", \"count\": " << toDecimal(census.counts[t]) << jsonStatistics(report, t) << '}'
            << (t + 1 < kTriadTypeCount ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
}

// The statistics of 4-node class index x (0 .. 217); empty fields for the disconnected
// classes, which come after the 199 connected ones the significance covers.
std::array<std::string, kStatistics> quadStatistics(const Significance* s, int x) {
    if (s == nullptr || x >= kQuadConnectedClassCount) return {};
    return statistics(*s, x + 1);
}

void writeQuadDelimited(std::ostream& out, const QuadCensusReport& report, char sep) {
    out << "class" << sep << "connected" << sep << "skeleton" << sep << "representative" << sep << "count";
    if (report.significance != nullptr)
        for (const char* name : kStatisticNames) out << sep << name;
    out << '\n';
    for (int x = 0; x < kQuadClassCount; ++x) {
        const QuadClassInfo& info = quadClass(x);
        out << info.number << sep << (info.connected ? "yes" : "no") << sep << info.skeleton << sep << info.representative
            << sep << toDecimal(report.counts[static_cast<size_t>(x)]);
        if (report.significance != nullptr)
            for (const std::string& value : quadStatistics(report.significance, x)) out << sep << value;
        out << '\n';
    }
}

void writeQuadJson(std::ostream& out, const QuadCensusReport& report) {
    out << "{\n  \"input\": " << jsonString(report.input) << ",\n  \"nodes\": " << report.nodes
        << ",\n  \"links\": " << report.links << ",\n  \"size\": 4,\n";
    if (report.significance != nullptr)
        out << "  \"random\": {\"networks\": " << report.significance->networks
            << ", \"switchesPerLink\": " << number(report.nullRun.switchesPerLink) << ", \"seed\": " << report.nullRun.seed
            << "},\n";
    out << "  \"classes\": [\n";
    for (int x = 0; x < kQuadClassCount; ++x) {
        const QuadClassInfo& info = quadClass(x);
        out << "    {\"class\": " << info.number << ", \"connected\": " << (info.connected ? "true" : "false")
            << ", \"skeleton\": " << jsonString(info.skeleton) << ", \"representative\": \"" << info.representative
            << "\", \"count\": " << toDecimal(report.counts[static_cast<size_t>(x)]);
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
    const auto byte = [&text](size_t k) -> unsigned char { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    const unsigned char c = byte(i);
    size_t n = 0;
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

void writeQuadCensus(std::ostream& out, const QuadCensusReport& report, OutputFormat format) {
    if (format == OutputFormat::Json) return writeQuadJson(out, report);
    writeQuadDelimited(out, report, format == OutputFormat::Csv ? ',' : '\t');
}

}  // namespace velquor
