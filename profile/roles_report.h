// The per-node role tables of the profile command: for every node of the network (in the
// reader's numbering), its count in each of the 30 node positions of core/roles.h, or with
// --size 4 in each of the 697 positions of core/quad_roles.h.
//
// Used by the profile command's --node-roles and by anything else that writes roles (the
// MPI build). Layout: a header row "node" and the 30 role names (roleInfo), then one row
// per node, its id or label and 30 counts; nodes the link table does not hold (no link
// to another node) have 30 zeros. TSV, or CSV with RFC 4180 quoting of the fields that
// need it (a label with a comma, say).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/census.h"
#include "input/edge_list.h"

namespace velquor {

// Writes the table of `roles` (countRoles of `net`, which was built from `edges`) with
// `sep` ('\t' or ','). Does not check the stream.
void writeNodeRoles(std::ostream& out, const EdgeList& edges, const Network& net, const std::vector<uint64_t>& roles,
                    char sep);

// Writes the table of 4-node `roles` (quadRoles of `net`): the header row "node" and the
// 697 position names (quadPosition), then one row per node with 697 counts, zeros for
// nodes the table does not hold. TSV begins with one comment line ("# ...") naming the
// installed atlas that draws the positions; CSV has none.
void writeQuadNodeRoles(std::ostream& out, const EdgeList& edges, const Network& net, const std::vector<uint64_t>& roles,
                        char sep);

// `field` as one CSV field: quoted, inner quotes doubled, when it holds a comma, a quote
// or a line end; as it is otherwise.
std::string csvField(const std::string& field);

}  // namespace velquor
