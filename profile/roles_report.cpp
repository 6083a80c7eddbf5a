// The per-node role table (layout in the header).
#include "profile/roles_report.h"

#include "core/quad_roles.h"
#include "core/roles.h"
#include "velquor_paths.h"

namespace velquor {

// A field is quoted only when it holds a comma, a quote, a CR or an LF; inside the quotes each
// quote is doubled, so a"b,c becomes "a""b,c", and plain text comes back unchanged.
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

namespace {

// The table of `width` counts per compact node under the column names `name(0 .. width-1)`.
template <class Name>
void writeTable(std::ostream& out, const EdgeList& edges, const Network& net, const std::vector<uint64_t>& roles,
                int width, const Name& name, char sep) {
    // Only CSV output quotes names; in TSV the role names and node labels are written as they are.
    auto field = [sep](const std::string& text) { return sep == ',' ? csvField(text) : text; };
    out << "node";
    for (int r = 0; r < width; ++r) out << sep << field(name(r));
    out << '\n';
    // Maps each reader node id to its compact row in `roles`, or -1 for a node the link table does
    // not hold; it is filled from net.nodeIds, which gives the reader id of each compact node.
    std::vector<int32_t> compactOf(static_cast<size_t>(edges.nodeCount), -1);
    for (int32_t c = 0; c < net.activeCount(); ++c) compactOf[static_cast<size_t>(net.nodeIds[static_cast<size_t>(c)])] = c;
    for (int32_t v = 0; v < edges.nodeCount; ++v) {
        out << field(edges.nodeName(v));
        const int32_t c = compactOf[static_cast<size_t>(v)];
        // Compact node c's counts start at c * width; a node with no compact row gets a null row
        // and so prints width zeros.
        const uint64_t* row = c < 0 ? nullptr : roles.data() + static_cast<size_t>(c) * static_cast<size_t>(width);
        for (int r = 0; r < width; ++r) out << sep << (row ? row[r] : uint64_t{0});
        out << '\n';
    }
}

}  // namespace

void writeNodeRoles(std::ostream& out, const EdgeList& edges, const Network& net, const std::vector<uint64_t>& roles,
                    char sep) {
    writeTable(out, edges, net, roles, kRoleCount, [](int r) { return std::string(roleInfo(r).name); }, sep);
}

void writeQuadNodeRoles(std::ostream& out, const EdgeList& edges, const Network& net, const std::vector<uint64_t>& roles,
                        char sep) {
    // Only TSV gets the atlas comment line; CSV starts straight with the header row.
    if (sep == '\t')
        out << "# positions named class:representative:nodes (the representative's nodes a-d holding the position), "
               "drawn in "
            << kQuadAtlasPath << '\n';
    writeTable(out, edges, net, roles, kQuadPositionCount, [](int p) { return quadPosition(p).name; }, sep);
}

}  // namespace velquor
