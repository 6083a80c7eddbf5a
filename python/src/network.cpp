// Networks from each kind of input (see network.h).
#include "network.h"

#include <utility>

#include "input/edge_list.h"
#include "input/network_file.h"
#include "python_input.h"

namespace py = pybind11;

namespace velquor {

// The cast to int32_t assumes nodeCount already fits; the callers here pass a count taken from a
// length or id already checked against kMaxNodeId.
std::shared_ptr<const LinkTable> buildTable(int64_t nodeCount, std::vector<int32_t>&& pairs, int threads) {
    dropSelfLinks(pairs);  // the columns' and adjacency's pairs, by the edge list's filter
    return buildLinkTable(static_cast<int32_t>(nodeCount), std::move(pairs), threads);
}

// Python objects are read while the lock is held; afterwards only the table is built, without the
// lock.
PyNetwork networkFromColumns(py::handle sources, py::handle targets, std::optional<int64_t> numNodes) {
    claimThreadStorage();
    PairList list = pairsFromColumns(sources, targets, numNodes);
    PyNetwork net;
    net.nodeCount = list.nodeCount;
    // The release lasts until the function returns, so nothing after it touches Python objects;
    // net.nodes stays None, meaning the ids 0 .. nodeCount-1.
    py::gil_scoped_release release;
    net.table = buildTable(list.nodeCount, std::move(list.pairs));
    return net;
}

PyNetwork networkFromSuccessorLists(py::handle lists) {
    claimThreadStorage();
    PairList list = pairsFromSuccessorLists(lists);
    PyNetwork net;
    net.nodeCount = list.nodeCount;
    py::gil_scoped_release release;
    net.table = buildTable(list.nodeCount, std::move(list.pairs));
    return net;
}

PyNetwork networkFromAdjacency(py::dict adj) {
    claimThreadStorage();
    // With None as the nodelist only graph.whole is filled, and its self-links are already
    // skipped, so buildTable's filter finds none to drop.
    AdjacencyPairs graph = pairsFromAdjacency(adj, py::none());
    PyNetwork net;
    net.nodeCount = graph.whole.nodeCount;
    // list(adj) gives the keys in the dict's order, which is the order pairsFromAdjacency numbers
    // them, so names[v] is node v.
    net.nodes = py::list(adj);
    py::gil_scoped_release release;
    net.table = buildTable(graph.whole.nodeCount, std::move(graph.whole.pairs));
    return net;
}

PyNetwork networkFromFile(const std::string& path, char delimiter, int header, int64_t numNodes, const std::string& ids,
                          const std::string& format, py::list notes) {
    claimThreadStorage();
    EdgeListOptions options;
    options.delimiter = delimiter;
    // Any negative header means detect and any positive one means present, so -1 → Detect, 0 →
    // Absent, 2 → Present.
    options.header = header < 0 ? HeaderMode::Detect : header > 0 ? HeaderMode::Present : HeaderMode::Absent;
    options.declaredNodes = numNodes;
    // An empty ids string leaves options.ids at its default.
    if (ids == "integer") options.ids = IdMode::Integer;
    else if (ids == "label") options.ids = IdMode::Label;
    else if (!ids.empty()) throw py::value_error("ids must be None, 'integer' or 'label', not '" + ids + "'");
    // An empty format leaves the default; a name formatNamed does not accept is a ValueError.
    if (!format.empty() && !formatNamed(format, options.format))
        throw py::value_error("input_format must be None, 'edgelist', 'gml', 'pajek', 'graphml' or 'mtx', not '" +
                              format + "'");
    EdgeList edges;
    PyNetwork net;
    {
        // The file is read and the table built without the lock; leaving the block takes the lock
        // back before the Python list of names is made.
        py::gil_scoped_release release;
        try {
            edges = readNetworkFile(path, options);
        } catch (const ReadError& e) {
            throw py::value_error(path + (e.line() > 0 ? ":" + std::to_string(e.line()) : std::string()) + ": " +
                                  e.what());
        } catch (const std::invalid_argument& e) {
            throw py::value_error(e.what());
        }
        net.nodeCount = edges.nodeCount;
        net.table = buildLinkTable(edges.nodeCount, std::move(edges.pairs));  // no self-links left
    }
    // Labelled files name nodes by their label strings; otherwise by the file's integer ids, or by
    // 0 .. nodeCount-1 when the reader kept no ids.
    py::list names(static_cast<size_t>(edges.nodeCount));
    for (int32_t v = 0; v < edges.nodeCount; ++v) {
        if (edges.labelled) names[static_cast<size_t>(v)] = py::str(edges.labels[static_cast<size_t>(v)]);
        else if (edges.ids.empty()) names[static_cast<size_t>(v)] = py::int_(v);
        else names[static_cast<size_t>(v)] = py::int_(edges.ids[static_cast<size_t>(v)]);
    }
    net.nodes = std::move(names);
    // The reader's notes go into the caller's list, so the caller sees them after the return.
    for (const std::string& text : edges.notes) notes.append(py::str(text));
    return net;
}

}  // namespace velquor
