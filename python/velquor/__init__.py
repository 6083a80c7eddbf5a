"""Velquor: the triad census of directed networks, exact at any size.

Entry points:

- triadic_census(G, nodelist=None): a NetworkX DiGraph (or an igraph Graph), with
  NetworkX's semantics and NetworkX's key order.
- census(sources, targets, num_nodes=None): link columns (NumPy arrays of any integer
  dtype, read in place, or sequences of ints).
- census_file(path, ...): a network file (link list, GML, Pajek, GraphML, Matrix Market),
  plain or gzip, read as velquor-profile reads it.
- node_roles(network): per node, its count in each of the 30 node positions (roles).
- significance(network, random=R): the 13 class counts against R randomised networks.
- quad_census(network): the counts of the 218 classes of 4-node sets.

``network`` is a NetworkX DiGraph, a python-igraph Graph (directed; its vertex indexes are
the nodes), a path of a link-list file, or a pair (sources, targets) of link columns.
Counting runs in C++ with the interpreter's lock released, on all processors unless
``threads`` says otherwise. Counts are exact Python ints.

velquor's own tables list the 16 triad types as TRIAD_TYPES does: '003', '012', '102',
then the 13 connected types in class order 1 .. 13 (CLASS_TYPES), with TRIAD_CLASSES
giving each type's class number (None for the three unconnected ones). Installed by pip,
the package is also NetworkX's backend ``velquor`` (networkx_backend.py).
"""

import functools
import gc
import math
import operator
import os
import sys
from typing import NamedTuple

from ._velquor import (
    CLASS_TYPES,
    QUAD_POSITION_CLASSES,
    QUAD_POSITION_NAMES,
    ROLE_CLASSES,
    ROLE_NAMES,
    __version__,
    _adjacency_census,
    _census,
    _network_from_adjacency,
    _network_from_columns,
    _network_from_successor_lists,
    _network_from_file,
    _node_roles,
    _quad_census,
    _quad_classes,
    _quad_roles,
    _significance,
    _uman,
)
from ._velquor import census as _columns_census

__all__ = [
    "CLASS_TYPES",
    "QUAD_POSITION_CLASSES",
    "QUAD_POSITION_NAMES",
    "ROLE_CLASSES",
    "ROLE_NAMES",
    "TRIAD_CLASSES",
    "TRIAD_TYPES",
    "NodeRoles",
    "quad_roles",
    "census",
    "census_file",
    "node_roles",
    "quad_census",
    "significance",
    "triadic_census",
]

# The 16 types in velquor's order and the class number of each (None: not connected).
TRIAD_TYPES = ("003", "012", "102") + CLASS_TYPES
TRIAD_CLASSES = (None, None, None) + tuple(range(1, len(CLASS_TYPES) + 1))


def _in_class_order(census):
    return {t: census[t] for t in TRIAD_TYPES}


def _networkx():
    import networkx

    return networkx


def _adjacency(G):
    if getattr(G, "__networkx_backend__", None) == "velquor":
        G = G.nx_graph  # a graph NetworkX handed to the backend (networkx_backend.py)
    if not G.is_directed():
        raise _networkx().NetworkXNotImplemented("not implemented for undirected type")
    adj = getattr(G, "_adj", None)
    if type(adj) is not dict:
        # Graph views (subgraphs, reversed graphs) filter a dict: take their successors.
        adj = dict(G.adjacency())
    return adj


def triadic_census(G, nodelist=None, *, threads=0):
    """Triad census of a directed NetworkX graph: the same dict as networkx.triadic_census(G).

    Every node of G takes part, isolated ones included; self-loops are ignored; in a
    MultiDiGraph parallel edges count once. With ``nodelist`` (an iterable of nodes of
    G), only the triads with at least one node of the list are counted, as NetworkX
    documents; an empty list gives all zeros. (NetworkX 2.8 and 3.6 miscount node lists
    in graphs with self-loops; velquor ignores self-loops there too.) ``threads``:
    processors to count on (0: all). The keys are in NetworkX's order.

    G may also be a directed python-igraph Graph: its vertex indexes are the nodes (and
    the node list's). A repeated link counts once and a self-loop not at all, as in a
    DiGraph, so the counts are Graph.triad_census()'s of the simple graph (igraph counts a
    multigraph's repeated links otherwise).

    Raises networkx.NetworkXNotImplemented ("not implemented for undirected type") for an
    undirected graph, and ValueError ("nodelist includes duplicate nodes or nodes not in
    G") for a node list that names a node twice or a node not in G, as NetworkX does.
    """
    if _is_igraph(G):
        return _igraph_census(G, nodelist, threads)
    return _adjacency_census(_adjacency(G), nodelist, threads)


def _is_igraph(network):
    """Whether network is a python-igraph Graph (or of a class derived from it)."""
    return hasattr(network, "get_adjlist") and any(c.__module__.split(".")[0] == "igraph" for c in type(network).__mro__)


def _igraph_network(graph):
    if not graph.is_directed():
        raise ValueError("velquor counts directed networks: the igraph Graph is undirected (as_directed() makes one)")
    # igraph's successor lists are made in C; the collector is held off meanwhile, as
    # it would walk the growing lists again and again (5 times slower).
    collecting = gc.isenabled()
    gc.disable()
    try:
        lists = graph.get_adjlist(mode="out")
    finally:
        if collecting:
            gc.enable()
    return _network_from_successor_lists(lists)


def _igraph_census(graph, nodelist, threads):
    whole = _census(_igraph_network(graph), threads)
    if nodelist is None:
        return whole
    # The triads with a listed node: all of them less those among the other nodes.
    n = graph.vcount()
    listed = set()
    for v in nodelist:
        if type(v) is bool or not isinstance(v, int) or not 0 <= v < n or v in listed:
            raise ValueError("nodelist includes duplicate nodes or nodes not in G")
        listed.add(v)
    others = _census(_igraph_network(graph.induced_subgraph(sorted(set(range(n)) - listed))), threads)
    return {t: whole[t] - others[t] for t in whole}


def census(sources, targets, num_nodes=None, *, threads=0):
    """Triad census of the directed network with the links sources[x] -> targets[x].

    sources, targets: equally long sequences of node ids: NumPy arrays of any integer
        dtype (read in place, any stride), array.array, lists, tuples, ranges.
    num_nodes: the network has the nodes 0 .. num_nodes-1 (default: the largest id + 1);
        nodes that no link names are isolated and take part in the census.
    threads: processors to count on (0: all).

    Returns the 16 triad types in TRIAD_TYPES's order ('003', '012', '102', then class 1
    '021D' .. class 13 '300') mapped to their counts. Repeated links count once; a link
    and its reverse make a mutual pair; self-links are ignored.

    Raises ValueError for columns of different lengths or not one-dimensional, and for a
    negative id or one not below num_nodes (naming the first bad position); TypeError for
    a non-integer id; MemoryError when memory runs out.
    """
    return _in_class_order(_columns_census(sources, targets, num_nodes, threads=threads))


def _read_file(path, delimiter, header, num_nodes, ids=None, input_format=None, quiet=False):
    path = os.fspath(path)
    if path != "-" and not os.path.exists(path):
        raise FileNotFoundError(2, "No such file or directory", path)
    if delimiter is None:
        delimiter = "\0"
    if not isinstance(delimiter, str) or len(delimiter) != 1 or ord(delimiter) > 127:
        raise ValueError(f"delimiter must be one ASCII character or None, not {delimiter!r}")
    header = -1 if header is None else int(bool(header))
    if num_nodes is not None and num_nodes < 0:
        raise ValueError(f"num_nodes must be 0 or more, not {num_nodes}")
    notes = []
    net = _network_from_file(
        path, delimiter, header, -1 if num_nodes is None else num_nodes, ids or "", input_format or "", notes
    )
    if not quiet:
        for note in notes:
            print(f"velquor: {'standard input' if path == '-' else path}: {note}", file=sys.stderr)
    return net


def census_file(
    path, *, delimiter=None, header=None, num_nodes=None, ids=None, input_format=None, quiet=False, threads=0
):
    """Triad census of a network file, read as velquor-profile reads it.

    The file is a link list, GML, Pajek, GraphML or Matrix Market (coordinate) file,
    plain or gzip-compressed; ``input_format`` None tells the format by the file's first
    lines, then by its extension, else names it: 'edgelist', 'gml', 'pajek', 'graphml' or
    'mtx'. Nodes a file declares without links (GML and GraphML nodes, Pajek's
    ``*vertices N``, a matrix's rows) take part as isolated nodes, and undirected edges
    count as mutual pairs of links, as in ``networkx.DiGraph`` of an undirected graph.

    A link list holds one link per line, source and target the first two fields (more
    fields are ignored); '#' and '%' lines are comments; fields quoted as in CSV are
    unquoted. ``delimiter``: None to split at runs of tabs and spaces (commas when the
    first data line has one), or one character. ``header``: None to detect a header line
    (column words such as source/target or from/to, or names that are not numbers above
    a line of numbers), True to skip the first data line, False to read it as a link.
    ``ids``: None for integer ids when every name is a non-negative integer and labels
    otherwise, 'integer' to make any other name an error, 'label' to take every name as a
    label. With ``num_nodes`` N the nodes are 0 .. N-1 and every name must be an integer
    below N, so nodes that no link names take part as isolated nodes. These four are for
    link lists only (ValueError for another format).

    The reader's notes (a header skipped, names read as labels, undirected edges made
    mutual) go to standard error, as velquor-profile writes them; ``quiet=True`` silences
    them. Returns the 16-type census dict in TRIAD_TYPES's order. Raises FileNotFoundError, and ValueError
    "path:line: reason" for a malformed file or one of another kind (JSON, an image, ...).
    """
    return _in_class_order(_census(_read_file(path, delimiter, header, num_nodes, ids, input_format, quiet), threads))


def _network(network, num_nodes, delimiter, header, file_order=False):
    """The network of any input kind; with file_order, a NetworkX graph's nodes are numbered
    as _file_order says (the numbering the randomised networks are drawn over)."""
    if isinstance(network, (str, bytes, os.PathLike)):
        return _read_file(network, delimiter, header, num_nodes)
    if isinstance(network, tuple) and len(network) == 2:
        return _network_from_columns(network[0], network[1], num_nodes)
    if _is_igraph(network):
        return _igraph_network(network)
    if hasattr(network, "is_directed") and hasattr(network, "adjacency"):
        adj = _adjacency(network)
        if file_order:
            adj = {v: adj[v] for v in _file_order(adj)}
        return _network_from_adjacency(adj)
    raise TypeError(
        "network must be a NetworkX DiGraph, an igraph Graph, a path of a link-list file or a pair "
        f"(sources, targets), not {type(network).__name__}"
    )


# velquor-profile reads a name as an integer id when it is a decimal integer of at most
# 18 significant digits.
_MAX_FILE_ID = 10**18


def _file_order(nodes):
    """The nodes in the order velquor-profile numbers the same network read from a file:
    increasing ids when every node is a non-negative integer below 10**18 (or every one is
    a string of decimal digits, as the file holds ids), else the given order (the reader
    numbers labels in order of first appearance, which a graph built from the file's lines
    keeps: networkx.read_edgelist does)."""
    nodes = list(nodes)
    ids = []
    for v in nodes:
        if isinstance(v, str):
            ok = v.isascii() and v.isdigit() and len(v.lstrip("0")) <= 18
            ids.append(int(v) if ok else None)
        elif type(v) is not bool and hasattr(v, "__index__"):
            ids.append(operator.index(v))
        else:
            return nodes
    if any(i is None or not 0 <= i < _MAX_FILE_ID for i in ids) or len({type(v) is str for v in nodes}) > 1:
        return nodes
    return [nodes[x] for x in sorted(range(len(nodes)), key=ids.__getitem__)]


# The ranges velquor-profile accepts for --random, --switches and --seed.
_MAX_RANDOM = 100_000_000
_MAX_SWITCHES = 1_000_000.0
_MAX_SEED = 2**64 - 1


def _null_options(random, switches, seed):
    """random, switches and seed checked against velquor-profile's ranges (TypeError for a
    non-integer random or seed, ValueError outside the range)."""
    random = operator.index(random)
    if not 0 <= random <= _MAX_RANDOM:
        raise ValueError(f"random must be 0 or more and at most {_MAX_RANDOM}, not {random}")
    switches = float(switches)
    if not (0 < switches <= _MAX_SWITCHES and math.isfinite(switches)):
        raise ValueError(f"switches must be a number above 0 and at most {_MAX_SWITCHES:.0f}, not {switches!r}")
    seed = operator.index(seed)
    if not 0 <= seed <= _MAX_SEED:
        raise ValueError(f"seed must be 0 or more and below 2**64, not {seed}")
    return random, switches, seed


class NodeRoles(NamedTuple):
    """Per-node role counts: counts[v, r] is how many connected triads (node_roles) or
    connected 4-node sets (quad_roles) node nodes[v] takes part in at role r, named
    names[r] (ROLE_NAMES or QUAD_POSITION_NAMES), of class classes[r]."""

    counts: "object"  # numpy.ndarray: int64 (len(nodes), 30), or uint64 (len(nodes), 697)
    nodes: list
    names: tuple
    classes: tuple


def node_roles(network, *, num_nodes=None, delimiter=None, header=None, threads=0):
    """Per-node roles: for every node, its count in each of the 30 node positions of the
    13 motif classes, numbered as velquor-profile --node-roles numbers them.

    ``network``: a NetworkX DiGraph (rows in G's node order), an igraph Graph (rows for its
    vertex indexes), a path of a link-list file
    (read as census_file reads it, with its ``delimiter``, ``header`` and ``num_nodes``;
    rows in the reader's node order, as velquor-profile lists them) or a pair
    (sources, targets) of link columns (rows for nodes 0 .. num_nodes-1).

    Returns NodeRoles(counts, nodes, names, classes); counts is a NumPy int64 array of
    shape (nodes, 30), zero rows for nodes without links. Needs NumPy.
    """
    net = _network(network, num_nodes, delimiter, header)
    counts = _node_roles(net, threads)
    nodes = net.nodes if net.nodes is not None else list(range(net.node_count))
    return NodeRoles(counts, nodes, ROLE_NAMES, ROLE_CLASSES)


def quad_roles(network, *, num_nodes=None, delimiter=None, header=None, threads=0):
    """Four-node roles: for every node, how many connected 4-node sets it takes part in at
    each of the 697 node positions of the 199 connected 4-node classes, numbered as
    velquor-profile --size 4 --node-roles numbers them.

    A position is an orbit of a class's nodes under the relabellings that keep its links,
    named "CLASS:CODE:NODES" (QUAD_POSITION_NAMES): the class number, its canonical code
    (as quad_census's 'code') and the nodes a, b, c, d (nodes 0 .. 3 of the code) holding
    it; velquor's atlas (docs/quad-classes.svg, installed with the docs) draws them. Summed
    over the nodes, a position's counts are its class count times len(NODES).

    ``network`` as for node_roles. Returns NodeRoles(counts, nodes, names, classes); counts
    is a NumPy uint64 array of shape (nodes, 697), exact (OverflowError, before counting,
    for a network where a count could pass 2**64), zero rows for nodes without links.
    Needs NumPy; memory 5,576 bytes per node.
    """
    net = _network(network, num_nodes, delimiter, header)
    counts = _quad_roles(net, threads)
    nodes = net.nodes if net.nodes is not None else list(range(net.node_count))
    return NodeRoles(counts, nodes, QUAD_POSITION_NAMES, QUAD_POSITION_CLASSES)


def significance(
    network,
    *,
    random=None,
    null=None,
    switches=10.0,
    seed=1,
    threads=0,
    num_nodes=None,
    delimiter=None,
    header=None,
    as_frame=False,
):
    """Significance of the 13 motif class counts against a null model.

    ``null="switch"`` (the default when ``random`` is given) compares with ``random``
    randomised networks; ``null="uman"`` (no ``random``) with the exact U|MAN null, every
    network with the same numbers of nodes and of mutual, one-way and unlinked pairs equally
    likely, whose moments are closed-form: nothing is sampled, and the numbers are those of
    ``velquor-profile --null uman`` for the same file.

    The randomised networks keep every node's in-, out- and mutual degree (switches of
    links, ``switches`` trials per link); they and so every number depend only on the
    network, ``seed`` and ``switches``, never on ``threads`` or on the order in which a
    graph's nodes were added, and are those of ``velquor-profile --random R --switches Q
    --seed S`` for the same file. ``network`` as for node_roles.

    The randomised networks are drawn over a numbering of the nodes, the one velquor-profile
    gives the file: a NetworkX graph whose nodes are all non-negative integers (below
    10**18), or all strings of decimal digits, is numbered by increasing id; one with other
    labels in its node order (the order of first appearance in the file, when the graph was
    read from it, as networkx.read_edgelist reads it). An igraph Graph and link columns
    are numbered by their ids.

    Returns a dict of NumPy arrays over the 13 classes (class 1 first): 'class', 'type'
    (a list of names), 'count', 'mean', 'sd' (sample sd; under U|MAN the exact one), 'z'
    ((count - mean) / sd, NaN where sd is 0), 'p' (two-sided empirical p with the add-one
    correction, never below 2 / (random + 1); NaN under U|MAN), 'profile' (z over the norm
    of the defined z's) and 'z_defined'. Under U|MAN also 'covariance_types' (the 16 types:
    003, 012, 102, then those of classes 1 .. 13), 'type_mean' and 'covariance' (16 x 16) in
    that order, and 'dyads' (mutual, one-way, unlinked pairs). With ``as_frame=True``, a
    pandas DataFrame of the per-class columns indexed by type (needs pandas; under U|MAN the
    others are in its ``attrs``).

    ``random``, ``switches`` and ``seed`` take what velquor-profile takes: random 0 ..
    100000000, switches above 0 and at most 1000000, seed 0 .. 2**64 - 1 (ValueError
    outside, checked before the network is read). The memory of a run does not grow with
    ``random``: the statistics are folded one randomised network at a time.

    A KeyboardInterrupt (Ctrl-C) stops the run within a fraction of a second.
    """
    if null not in (None, "switch", "uman"):
        raise ValueError(f"null must be 'switch' or 'uman', not {null!r}")
    if null == "uman":
        if random is not None:
            raise ValueError("null='uman' is exact and makes no randomised networks: leave out random")
        net = _network(network, num_nodes, delimiter, header, file_order=True)
        result = _uman(net, threads)
    else:
        if random is None:
            raise TypeError("significance needs random=R (randomised networks) or null='uman'")
        random, switches, seed = _null_options(random, switches, seed)
        net = _network(network, num_nodes, delimiter, header, file_order=True)
        result = _significance(net, random, switches, seed, threads)
    if as_frame:
        import pandas

        columns = ("class", "type", "count", "mean", "sd", "z", "p", "profile", "z_defined")
        frame = pandas.DataFrame({k: result[k] for k in columns}).set_index("type")
        frame.attrs.update({k: v for k, v in result.items() if k not in columns})
        return frame
    return result


@functools.lru_cache(maxsize=None)
def _quad_table():
    """Per 4-node class (class 1 first): number, connected, skeleton, representative code,
    and igraph's size-4 isoclass number (the core's table, so no igraph is needed)."""
    return tuple(_quad_classes())


def quad_census(network, *, threads=0, num_nodes=None, delimiter=None, header=None, as_frame=False):
    """The 4-node census: for every set of four nodes, which of the 218 classes of directed
    graphs on four nodes the links among them form (199 weakly connected, 19 not).

    ``network`` as for node_roles (isolated nodes take part in the unconnected classes).
    Returns a dict of lists over the 218 classes (class 1 first): 'class' (1 .. 218),
    'code' (the class's canonical code: the smallest over relabellings of the 12 link bits
    of the ordered pairs (0,1) (0,2) (0,3) (1,0) (1,2) (1,3) (2,0) (2,1) (2,3) (3,0) (3,1)
    (3,2), most significant first), 'skeleton' (the undirected shape of its linked pairs),
    'connected', 'igraph' (igraph's isoclass number of the class, the index of its count
    in Graph.motifs_randesu(size=4)) and 'count' (exact ints). With
    ``as_frame=True``, a pandas DataFrame of the same columns indexed by class.
    """
    net = _network(network, num_nodes, delimiter, header)
    counts = _quad_census(net, threads)
    table = _quad_table()
    result = {
        "class": [c[0] for c in table],
        "code": [c[3] for c in table],
        "skeleton": [c[2] for c in table],
        "connected": [c[1] for c in table],
        "igraph": [c[4] for c in table],
        "count": counts,
    }
    if as_frame:
        import pandas

        return pandas.DataFrame(result).set_index("class")
    return result
