// The per-node role table (layout in the header).
#include "profile/roles_report.h"

#include "core/roles.h"

namespace velquor {

std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void writeNodeRoles(std::ostream& out, const EdgeList& edges, const Network& net, const std::vector<uint64_t>& roles,
                    char sep) {
    auto field = [sep](const std::string& text) { return sep == ',' ? csvField(text) : text; };
    out << "node";
    for (int r = 0; r < kRoleCount; ++r) out << sep << field(roleInfo(r).name);
    out << '\n';
    std::vector<int32_t> compactOf(static_cast<size_t>(edges.nodeCount), -1);
    for (int32_t c = 0; c < net.activeCount(); ++c) compactOf[static_cast<size_t>(net.nodeIds[static_cast<size_t>(c)])] = c;
    for (int32_t v = 0; v < edges.nodeCount; ++v) {
        out << field(edges.nodeName(v));
        const int32_t c = compactOf[static_cast<size_t>(v)];
        for (int r = 0; r < kRoleCount; ++r)
            out << sep << (c < 0 ? uint64_t{0} : roles[static_cast<size_t>(c) * kRoleCount + static_cast<size_t>(r)]);
        out << '\n';
    }
}

}  // namespace velquor
