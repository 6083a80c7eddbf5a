// Text in the SVG drawings of velquor-profile (the significance chart, the correlation
// heatmap): numbers with one decimal, and names escaped for XML (markup characters as
// entities, control characters other than tab left out, as XML 1.0 cannot carry them).
#pragma once

#include <cstdio>
#include <string>

namespace velquor::svg {

inline std::string num(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", x);
    return text;
}

inline std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
    return out;
}

}  // namespace velquor::svg
