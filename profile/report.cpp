// The census table writers (layout in the header).
#include "profile/report.h"

#include <cstdio>

namespace velquor {

namespace {

std::string classField(int type) {
    const int c = motifClassOfType(type);
    return c == 0 ? std::string() : std::to_string(c);
}

void writeDelimited(std::ostream& out, const CensusReport& report, char sep) {
    out << "class" << sep << "type" << sep << "count\n";
    for (int t = 0; t < kTriadTypeCount; ++t)
        out << classField(t) << sep << kTriadTypeNames[t] << sep << toDecimal(report.census.counts[t]) << '\n';
}

void writeJson(std::ostream& out, const CensusReport& report) {
    const FullCensus& census = report.census;
    out << "{\n  \"input\": " << jsonString(report.input) << ",\n  \"nodes\": " << census.nodes
        << ",\n  \"links\": " << census.links << ",\n  \"size\": 3,\n  \"types\": [\n";
    for (int t = 0; t < kTriadTypeCount; ++t) {
        const std::string c = classField(t);
        out << "    {\"class\": " << (c.empty() ? "null" : c) << ", \"type\": \"" << kTriadTypeNames[t]
            << "\", \"count\": " << toDecimal(census.counts[t]) << '}' << (t + 1 < kTriadTypeCount ? ",\n" : "\n");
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

}  // namespace velquor
