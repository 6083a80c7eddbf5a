// The compiled part of the Python package velquor: the bindings of the census core.
//
// Every entry point reads its network with the interpreter's lock held (python_input.h,
// network.h), then builds the compact adjacency and counts with the lock released, so
// other Python threads run meanwhile. Censuses come back as dicts in NetworkX's order
// with exact Python ints; roles and significance as NumPy arrays. The NetworkX-facing
// checks and the choice of input kind are in velquor/__init__.py, which calls the
// underscored functions here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/census.h"
#include "core/full_census.h"
#include "core/quad_census.h"
#include "core/quad_classes.h"
#include "core/quad_roles.h"
#include "core/roles.h"
#include "network.h"
#include "python_input.h"
#include "triad_census.h"
#include "random/uman.h"
#include "velquor_version.h"

namespace py = pybind11;

namespace velquor {

namespace {

// Counts that fit in unsigned long long are converted directly; wider ones go through their
// decimal text, so Python receives the exact value (2^64, say, as the int parsed from
// "18446744073709551616").
py::int_ toPython(UInt128 x) {
    if (x <= std::numeric_limits<unsigned long long>::max())
        return py::reinterpret_steal<py::int_>(PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(x)));
    return py::reinterpret_steal<py::int_>(PyLong_FromString(toDecimal(x).c_str(), nullptr, 10));
}

py::dict toDict(const TriadCensus& census) {
    py::dict result;
    // Keys follow kTriadTypeNames in type order, and the dict's insertion order keeps that order
    // for the caller.
    for (int t = 0; t < kTriadTypeCount; ++t) result[kTriadTypeNames[t]] = toPython(census[t]);
    return result;
}

// The ranges of velquor-profile's --threads, --random and --switches.
constexpr int kMaxThreads = 4096;
// kMaxRandom and kMaxSwitches bound _significance's random and switches arguments; kMaxThreads
// bounds the threads argument of every entry point.
constexpr int kMaxRandom = 100000000;
constexpr double kMaxSwitches = 1e6;

int checkedThreads(int threads) {
    claimThreadStorage();
    // 0 is accepted and passed on unchanged, meaning all processors as the message says; anything
    // below 0 or above kMaxThreads raises ValueError naming the value given.
    if (threads < 0 || threads > kMaxThreads)
        throw py::value_error("threads must be 0 (all processors) or more and at most " + std::to_string(kMaxThreads) +
                              ", not " + std::to_string(threads));
    return threads;
}

// The columns are read into a PairList with the interpreter's lock held; only building the table
// and counting run with it released. The table is built, counted and dropped inside that block,
// and list.pairs is moved into the build.
py::dict census(py::object sources, py::object targets, std::optional<int64_t> numNodes, int threads) {
    threads = checkedThreads(threads);
    PairList list = pairsFromColumns(sources, targets, numNodes);
    TriadCensus result;
    {
        py::gil_scoped_release release;
        result = censusOf(*buildTable(list.nodeCount, std::move(list.pairs), threads), list.nodeCount, threads);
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
        // The first table is built and counted before the second is made; without a node list the
        // whole network's count is returned as is.
        result = censusOf(*buildTable(n, std::move(graph.whole.pairs), threads), n, threads);
        // Triples with a listed node: all triples less those among the other nodes.
        if (graph.restricted)
            result = difference(result, censusOf(*buildTable(n, std::move(graph.outside.pairs), threads),
                                                 graph.outside.nodeCount, threads));
    }
    return toDict(result);
}

// The _Network's table is already built, so only the count runs without the lock, and the same
// table can serve later calls.
py::dict networkCensus(const PyNetwork& net, int threads) {
    threads = checkedThreads(threads);
    TriadCensus result;
    {
        py::gil_scoped_release release;
        result = censusOf(*net.table, net.nodeCount, threads);
    }
    return toDict(result);
}

// Rows in the network's node numbering; nodes without links have zero rows.
py::array_t<int64_t> nodeRoles(const PyNetwork& net, int threads) {
    threads = checkedThreads(threads);
    // The array is created while the lock is still held, as NumPy objects need the interpreter;
    // the release block then writes only through the raw pointer.
    py::array_t<int64_t> rows({static_cast<py::ssize_t>(net.nodeCount), static_cast<py::ssize_t>(kRoleCount)});
    int64_t* out = rows.mutable_data();
    {
        py::gil_scoped_release release;
        const std::vector<uint64_t> roles = countRoles(*net.table, threads);
        // Rows start at zero because the loop below fills only the active compact nodes; node id
        // nodeIds[c] gets row c of `roles`, each count narrowed from uint64 to int64.
        std::fill(out, out + net.nodeCount * kRoleCount, int64_t{0});
        const LinkTable& table = *net.table;
        for (int32_t c = 0; c < table.activeCount(); ++c)
            for (int r = 0; r < kRoleCount; ++r)
                out[static_cast<int64_t>(table.nodeIds[static_cast<size_t>(c)]) * kRoleCount + r] =
                    static_cast<int64_t>(roles[static_cast<size_t>(c) * kRoleCount + static_cast<size_t>(r)]);
    }
    return rows;
}

// uint64 array (nodes, 697): each node's count at each 4-node position (core/quad_roles.h),
// rows in the network's node order, zero rows for nodes without links.
py::array_t<uint64_t> quadNodeRoles(const PyNetwork& net, int threads) {
    threads = checkedThreads(threads);
    py::array_t<uint64_t> rows({static_cast<py::ssize_t>(net.nodeCount), static_cast<py::ssize_t>(kQuadPositionCount)});
    uint64_t* out = rows.mutable_data();
    {
        py::gil_scoped_release release;
        const std::vector<uint64_t> roles = quadRoles(*net.table, threads);
        // Same scheme as nodeRoles, but the counts stay uint64 and each compact row of 697 counts
        // is contiguous in both arrays, so it is copied whole with copy_n.
        std::fill(out, out + static_cast<size_t>(net.nodeCount) * kQuadPositionCount, uint64_t{0});
        const LinkTable& table = *net.table;
        for (int32_t c = 0; c < table.activeCount(); ++c)
            std::copy_n(roles.data() + static_cast<size_t>(c) * kQuadPositionCount, kQuadPositionCount,
                        out + static_cast<size_t>(table.nodeIds[static_cast<size_t>(c)]) * kQuadPositionCount);
    }
    return rows;
}

// The 218 4-node class counts, class 1 first, as exact Python ints.
py::list quadCounts(const PyNetwork& net, int threads) {
    threads = checkedThreads(threads);
    QuadCounts counts;
    {
        py::gil_scoped_release release;
        counts = quadCensus(*net.table, static_cast<uint64_t>(net.nodeCount), threads);
    }
    py::list result;
    // Each count goes through toPython, so counts past 64 bits stay exact.
    for (const UInt128& count : counts) result.append(toPython(count));
    return result;
}

// Per 4-node class, class 1 first: (number, connected, skeleton, representative code).
py::list quadClassTable() {
    py::list table;
    for (int c = 0; c < kQuadClassCount; ++c) {
        const QuadClassInfo& info = quadClass(c);
        // Each tuple has five fields in this order, the last being igraph's isoclass number of the
        // class.
        table.append(py::make_tuple(info.number, info.connected, info.skeleton, info.representative, info.igraphIsoclass));
    }
    return table;
}

// Copies `values` into a new one-dimensional float64 array of the same length; an empty vector
// gives an empty array.
py::array_t<double> floats(const std::vector<double>& values) {
    py::array_t<double> a(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// The 13 classes' statistics as the significance functions return them (class 1 first).
py::dict classStatistics(const Significance& s) {
    py::array_t<int64_t> classes(kClassCount), counts(kClassCount);
    py::array_t<bool> zDefined(kClassCount);
    py::list types;
    for (int c = 0; c < kClassCount; ++c) {
        // Class numbers are 1-based while the arrays are indexed from 0, so slot c holds class c +
        // 1 and its type name.
        classes.mutable_data()[c] = c + 1;
        counts.mutable_data()[c] = static_cast<int64_t>(s.real[static_cast<size_t>(c)]);
        zDefined.mutable_data()[c] = s.zDefined[static_cast<size_t>(c)];
        types.append(py::str(triadTypeName(c + 1)));
    }
    py::dict result;
    result["class"] = classes;
    result["type"] = types;
    result["count"] = counts;
    // mean, sd, z, p and profile are copied from s without reordering, so they share the class
    // order of the arrays above.
    result["mean"] = floats(s.mean);
    result["sd"] = floats(s.sd);
    result["z"] = floats(s.z);
    result["p"] = floats(s.p);
    result["profile"] = floats(s.profile);
    result["z_defined"] = zDefined;
    return result;
}

py::dict networkSignificance(const PyNetwork& net, int networks, double switchesPerLink, uint64_t seed, int threads) {
    threads = checkedThreads(threads);
    // The bounds are velquor-profile's: from 0 to kMaxRandom randomised networks.
    if (networks < 0 || networks > kMaxRandom)
        throw py::value_error("random must be 0 or more and at most " + std::to_string(kMaxRandom) + ", not " +
                              std::to_string(networks));
    // The test is written negated so that NaN fails it too: NaN > 0 is false, the whole condition
    // is false, and ValueError is raised.
    if (!(switchesPerLink > 0 && switchesPerLink <= kMaxSwitches))
        throw py::value_error("switches must be a number above 0 and at most 1000000");
    NullOptions opts;
    opts.networks = networks;
    opts.switchesPerLink = switchesPerLink;
    opts.seed = seed;
    opts.threads = threads;
    Significance s;
    bool finished;
    {
        py::gil_scoped_release release;
        // The callback runs while the lock is released, so it re-acquires the lock just long
        // enough for PyErr_CheckSignals; its result tells interruptible whether a signal handler
        // raised.
        finished = interruptible(*net.table, opts, s, [] {
            py::gil_scoped_acquire acquire;
            return PyErr_CheckSignals() != 0;
        });
    }
    if (!finished) throw py::error_already_set();  // the KeyboardInterrupt (or other signal error) raised
    return classStatistics(s);
}

// The exact U|MAN statistics of a network's census: the 13 classes as networkSignificance
// gives them (p NaN: nothing is sampled), and the 16 types' means and 16 x 16 covariance in
// velquor-profile's row order (003, 012, 102, then the types of classes 1 .. 13).
py::dict networkUman(const PyNetwork& net, int threads) {
    threads = checkedThreads(threads);
    UmanSignificance u;
    Significance s;
    {
        py::gil_scoped_release release;
        // The full 16-type census feeds the exact U|MAN model; classSignificance then derives the
        // 13 classes' statistics from it, all without the lock.
        u = umanSignificance(fullCensus(*net.table, net.nodeCount, threads));
        s = classSignificance(u);
    }
    py::list order;
    // rows maps each output position to a type index: positions 0 to 2 are 003, 012 and 102 (type
    // indexes 0, 1, 2), then position 2 + c holds the type of class c, so position 3 is class 1's
    // type.
    std::vector<size_t> rows = {0, 1, 2};
    for (int c = 1; c <= kClassCount; ++c) rows.push_back(static_cast<size_t>(triadTypeOfClass(c)));
    py::array_t<double> covariance({kTriadTypeCount, kTriadTypeCount}), typeMean(kTriadTypeCount);
    for (size_t a = 0; a < rows.size(); ++a) {
        order.append(py::str(kTriadTypeNames[rows[a]]));
        typeMean.mutable_data()[a] = u.mean[rows[a]];
        // The covariance array is row-major 16 x 16, entry (a, b) at a * 16 + b, with both indexes
        // reordered through rows.
        for (size_t b = 0; b < rows.size(); ++b) covariance.mutable_data()[a * rows.size() + b] = u.covariance[rows[a]][rows[b]];
    }
    // The class statistics come first, and the U|MAN-only keys are added to the same dict.
    py::dict result = classStatistics(s);
    result["covariance_types"] = order;
    result["type_mean"] = typeMean;
    result["covariance"] = covariance;
    // mutual and asymmetric fit py::int_; the null dyad count goes through its decimal text, like
    // toPython's wide case, so it stays exact at any size.
    result["dyads"] = py::make_tuple(py::int_(u.dyads.mutual), py::int_(u.dyads.asymmetric),
                                     py::reinterpret_steal<py::object>(PyLong_FromString(toDecimal(u.dyads.null()).c_str(), nullptr, 10)));
    return result;
}

}  // namespace

}  // namespace velquor

PYBIND11_MODULE(_velquor, m) {
    using namespace velquor;
    // claimThreadStorage runs once at import and again at each call through checkedThreads.
    claimThreadStorage();
    m.doc() = "Compiled core of velquor: the triad census of directed networks.";
    py::tuple names(kTriadTypeCount);
    // TRIAD_TYPES lists the 16 type names in type order, the same key order as the census dicts.
    for (int t = 0; t < kTriadTypeCount; ++t) names[static_cast<size_t>(t)] = py::str(kTriadTypeNames[t]);
    m.attr("__version__") = kVelquorVersionText;
    m.attr("TRIAD_TYPES") = names;
    py::tuple classTypes(kClassCount);
    // CLASS_TYPES slot c holds the type name of class c + 1.
    for (int c = 0; c < kClassCount; ++c) classTypes[static_cast<size_t>(c)] = py::str(triadTypeName(c + 1));
    m.attr("CLASS_TYPES") = classTypes;
    py::tuple roleNames(kRoleCount), roleClasses(kRoleCount);
    for (int r = 0; r < kRoleCount; ++r) {
        roleNames[static_cast<size_t>(r)] = py::str(roleInfo(r).name);
        roleClasses[static_cast<size_t>(r)] = py::int_(roleInfo(r).motifClass);
    }
    m.attr("ROLE_NAMES") = roleNames;
    m.attr("ROLE_CLASSES") = roleClasses;
    py::tuple quadNames(kQuadPositionCount), quadClasses(kQuadPositionCount);
    for (int p = 0; p < kQuadPositionCount; ++p) {
        quadNames[static_cast<size_t>(p)] = py::str(quadPosition(p).name);
        // classIndex is 0-based; it is exposed plus one to match the 1-based class numbers of
        // _quad_classes.
        quadClasses[static_cast<size_t>(p)] = py::int_(quadPosition(p).classIndex + 1);
    }
    m.attr("QUAD_POSITION_NAMES") = quadNames;
    m.attr("QUAD_POSITION_CLASSES") = quadClasses;

    // num_nodes defaults to None, which arrives as an empty std::optional; threads is keyword-only
    // after it.
    m.def("census", &census, py::arg("sources"), py::arg("targets"), py::arg("num_nodes") = py::none(),
          py::kw_only(), py::arg("threads") = 0,
          R"doc(Triad census of the directed network with the links sources[x] -> targets[x].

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
          "The census of NetworkX's adjacency dict (G._adj); with a node list, only the triples with "
          "a listed node. Used by velquor.triadic_census.");

    // Only node_count and nodes are readable from Python; the table stays inside and is reached
    // only through the underscored counting functions.
    py::class_<PyNetwork>(m, "_Network", "A network built for counting: compact adjacency, node count, node names.")
        .def_readonly("node_count", &PyNetwork::nodeCount)
        .def_readonly("nodes", &PyNetwork::nodes);
    m.def("_network_from_columns", &networkFromColumns, py::arg("sources"), py::arg("targets"),
          py::arg("num_nodes") = py::none(), "A _Network of link columns (see census).");
    m.def("_network_from_successor_lists", &networkFromSuccessorLists, py::arg("lists"),
          "A _Network of successor lists, row v the targets of node v (igraph's get_adjlist()).");
    m.def("_quad_census", &quadCounts, py::arg("network"), py::arg("threads"),
          "The 218 4-node class counts of a _Network, class 1 first.");
    m.def("_quad_roles", &quadNodeRoles, py::arg("network"), py::arg("threads"),
          "uint64 array (nodes, 697): each node's count at each 4-node position, rows in the network's node order.");
    m.def("_quad_classes", &quadClassTable,
          "The 218 4-node classes: (number, connected, skeleton, representative 12-bit code, igraph's isoclass).");
    m.def("_network_from_adjacency", &networkFromAdjacency, py::arg("adj"),
          "A _Network of NetworkX's adjacency dict, nodes in its order.");
    m.def("_network_from_file", &networkFromFile, py::arg("path"), py::arg("delimiter"), py::arg("header"),
          py::arg("num_nodes"), py::arg("ids"), py::arg("input_format"), py::arg("notes"),
          "A _Network of a network file, read as velquor-profile reads it; its notes appended to notes.");
    m.def("_census", &networkCensus, py::arg("network"), py::arg("threads"), "The 16-type census of a _Network.");
    m.def("_node_roles", &nodeRoles, py::arg("network"), py::arg("threads"),
          "int64 array (nodes, 30): each node's count at each role, rows in the network's node order.");
    m.def("_significance", &networkSignificance, py::arg("network"), py::arg("random"), py::arg("switches"),
          py::arg("seed"), py::arg("threads"), "Significance of the 13 class counts against randomised networks.");
    m.def("_uman", &networkUman, py::arg("network"), py::arg("threads"),
          "The exact U|MAN statistics of a _Network's census (classes, and the 16 types' covariance).");
}
