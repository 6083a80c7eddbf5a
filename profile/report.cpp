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

}  // namespace

std::string jsonString(const std::string& text) {
    std::string s = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            s += escaped;
        } else {
            s += static_cast<char>(c);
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
