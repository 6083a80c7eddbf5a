// The compiled part of the Python package velquor: the bindings of the census core.
//
// Every entry point reads its network into a pair list with the interpreter's lock held
// (python_input.h), then builds the compact adjacency and counts with the lock released,
// so other Python threads run meanwhile, and returns the 16-type census as a dict in
// NetworkX's order with exact Python ints. The NetworkX-facing checks (directed graph,
// the error types NetworkX raises) are in velquor/__init__.py, which calls
// _adjacency_census.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "census/census.h"
#include "census/link_table.h"
#include "python_input.h"
#include "triad_census.h"

namespace py = pybind11;

namespace velquor {

namespace {

py::int_ toPython(UInt128 x) {
    if (x <= std::numeric_limits<unsigned long long>::max())
        return py::reinterpret_steal<py::int_>(PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(x)));
    return py::reinterpret_steal<py::int_>(PyLong_FromString(toDecimal(x).c_str(), nullptr, 10));
}

py::dict toDict(const TriadCensus& census) {
    py::dict result;
    for (int t = 0; t < kTriadTypeCount; ++t) result[kTriadTypeNames[t]] = toPython(census[t]);
    return result;
}

int checkedThreads(int threads) {
    if (threads < 0) throw py::value_error("threads must be 0 (all processors) or more, not " + std::to_string(threads));
    return threads;
}

// The census of `pairs` over node numbers 0 .. tableNodes-1 in a network of `nodeCount`
// nodes. Call without the interpreter's lock.
TriadCensus countPairs(int64_t tableNodes, std::vector<int32_t>&& pairs, int64_t nodeCount, int threads) {
    const std::shared_ptr<LinkTable> net = buildLinkTable(static_cast<int32_t>(tableNodes), std::move(pairs));
    return triadCensus(*net, nodeCount, countAllCodes(*net, threads));
}

py::dict census(py::handle sources, py::handle targets, std::optional<int64_t> numNodes, int threads) {
    threads = checkedThreads(threads);
    PairList list = pairsFromColumns(sources, targets, numNodes);
    TriadCensus result;
    {
        py::gil_scoped_release release;
        result = countPairs(list.nodeCount, std::move(list.pairs), list.nodeCount, threads);
    }
    return toDict(result);
}

py::dict adjacencyCensus(py::dict adj, py::handle nodelist, int threads) {
    threads = checkedThreads(threads);
    AdjacencyPairs graph = pairsFromAdjacency(adj, nodelist);
    TriadCensus result;
    {
        py::gil_scoped_release release;
        const int64_t n = graph.whole.nodeCount;
        result = countPairs(n, std::move(graph.whole.pairs), n, threads);
        // Triples with a listed node: all triples less those among the other nodes.
        if (graph.restricted)
            result = difference(result, countPairs(n, std::move(graph.outside.pairs), graph.outside.nodeCount, threads));
    }
    return toDict(result);
}

}  // namespace

}  // namespace velquor

PYBIND11_MODULE(_velquor, m) {
    using namespace velquor;
    m.doc() = "Compiled core of velquor: the triad census of directed networks.";
    py::tuple names(kTriadTypeCount);
    for (int t = 0; t < kTriadTypeCount; ++t) names[static_cast<size_t>(t)] = py::str(kTriadTypeNames[t]);
    m.attr("TRIAD_TYPES") = names;

    m.def("census", &census, py::arg("sources"), py::arg("targets"), py::arg("num_nodes") = py::none(),
          py::kw_only(), py::arg("threads") = 0,
          R"doc(census(sources, targets, num_nodes=None, *, threads=0) -> dict[str, int]

Triad census of the directed network with the links sources[x] -> targets[x].

sources, targets: equally long sequences of node ids: NumPy arrays of any integer
    dtype (read in place, any stride), array.array, lists, tuples, ranges.
num_nodes: the network has the nodes 0 .. num_nodes-1 (default: the largest id + 1);
    nodes that no link names are isolated and take part in the census.
threads: processors to count on (0: all).

Returns the 16 triad types ('003', '012', ..., '300', the order of
networkx.triadic_census) mapped to their counts. Repeated links count once; a
link and its reverse make a mutual pair; self-links are ignored.

Raises ValueError for columns of different lengths or not one-dimensional, and for a
negative id or one not below num_nodes (naming the first bad position); TypeError for
a non-integer id; MemoryError when memory runs out.)doc");

    m.def("_adjacency_census", &adjacencyCensus, py::arg("adj"), py::arg("nodelist"), py::arg("threads"),
          R"doc(_adjacency_census(adj, nodelist, threads) -> dict[str, int]

The census of NetworkX's adjacency dict (G._adj: node -> successors). With a node list,
only the triples with at least one listed node. Used by velquor.triadic_census.)doc");
}
