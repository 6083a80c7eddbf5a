// Reading a network file of any format velquor-profile and the Python module read: link
// lists (input/edge_list.h), GML, Pajek, GraphML and Matrix Market coordinate files, plain
// or gzip-compressed, from a file or standard input, through the one block source.
//
// Choice of format. options.format names one, or Detect tells it by the text itself: a
// Matrix Market banner ("%%MatrixMarket"), a Pajek section line ("*vertices", "*arcs",
// "*network", ...) first, GML's key-value pairs leading to "graph [", an XML document
// whose root element is graphml. Text that says none of these goes by the file name's
// extension (.gml, .net/.paj, .graphml, .mtx, a .gz after it left out), and is otherwise a
// link list. What looks like another kind of file (JSON, other XML or HTML, an image, a
// PDF, a ZIP archive such as a spreadsheet, other compression) is refused with one
// ReadError naming what it looks like.
//
// What every format gives. Nodes numbered 0 .. N-1; the nodes a file declares (GML and
// GraphML node elements, Pajek's "*vertices N", a matrix's size) are nodes even without a
// link, so the census counts them. Names other than a link list's are labels (GML's
// label, else its id; Pajek's vertex label, else its number; GraphML's node id; a
// matrix's row number). An undirected edge (GML "directed 0", Pajek "*edges" and
// "*edgeslist", GraphML's undirected edges, a symmetric matrix) is the mutual pair of
// links, said in one note. Repeated links stay for the link table to fold; self-links
// are dropped and counted (dropSelfLinks). Errors name the line (and for GraphML the
// column) and what was expected.
#pragma once

#include <string>
#include <string_view>

#include "input/edge_list.h"

namespace velquor {

// Reads the network in the file at `path` ("-": standard input) in the format of
// options.format. The link-list options (delimiter, header, declared nodes, ids) are for
// link lists: set for another format they are a ReadError. Throws ReadError or
// std::bad_alloc; never prints.
EdgeList readNetworkFile(const std::string& path, const EdgeListOptions& options);

// The format told by a file's first text (`head`, a run of whole lines) and its name
// (`path`; "-" has no extension). Sets `refusal` to what the text looks like and answers
// Detect when it is a kind of file no reader here reads.
InputFormat detectFormat(std::string_view head, const std::string& path, std::string& refusal);

// The format's name as --input-format takes it ("edgelist", "gml", "pajek", "graphml",
// "mtx"), and back; formatNamed answers false for another name.
const char* formatName(InputFormat format);
bool formatNamed(std::string_view name, InputFormat& format);

}  // namespace velquor
