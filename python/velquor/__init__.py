"""Velquor: the triad census of directed networks, exact at any size.

Entry points (censuses are the 16 triad types in networkx.triadic_census's order,
'003' .. '300', mapped to Python ints):

- triadic_census(G, nodelist=None): a NetworkX DiGraph, with NetworkX's semantics.
- census(sources, targets, num_nodes=None): link columns (NumPy arrays of any integer
  dtype, read in place, or sequences of ints).
- census_file(path, ...): a link-list file, plain or gzip, read as velquor-profile reads it.
- node_roles(network): per node, its count in each of the 30 node positions (roles).
- significance(network, random=R): the 13 class counts against R randomised networks.

``network`` is a NetworkX DiGraph, a path of a link-list file, or a pair
(sources, targets) of link columns. Counting runs in C++ with the interpreter's lock
released, on all processors unless ``threads`` says otherwise.
"""

import math
import operator
import os
from typing import NamedTuple

from ._velquor import (
    CLASS_TYPES,
    ROLE_CLASSES,
    ROLE_NAMES,
    TRIAD_TYPES,
    __version__,
    _adjacency_census,
    _census,
    _network_from_adjacency,
    _network_from_columns,
    _network_from_file,
    _node_roles,
    _significance,
    census,
)

__all__ = [
    "CLASS_TYPES",
    "ROLE_CLASSES",
    "ROLE_NAMES",
    "TRIAD_TYPES",
    "NodeRoles",
    "census",
    "census_file",
    "node_roles",
    "significance",
    "triadic_census",
]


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
    processors to count on (0: all).

    Raises networkx.NetworkXNotImplemented ("not implemented for undirected type") for an
    undirected graph, and ValueError ("nodelist includes duplicate nodes or nodes not in
    G") for a node list that names a node twice or a node not in G, as NetworkX does.
    """
    return _adjacency_census(_adjacency(G), nodelist, threads)


def _read_file(path, delimiter, header, num_nodes):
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
    return _network_from_file(path, delimiter, header, -1 if num_nodes is None else num_nodes)


def census_file(path, *, delimiter=None, header=None, num_nodes=None, threads=0):
    """Triad census of a link-list file, read as velquor-profile reads it.

    One link per line, source and target the first two fields (more fields are ignored);
    '#' and '%' lines are comments; plain or gzip-compressed (told by its first bytes).
    ``delimiter``: None to split at runs of tabs and spaces (commas when the first data
    line has one), or one character. ``header``: None to detect a header line, True to
    skip the first data line, False to read it as a link. Nodes are the names the file
    holds (integer ids, or labels when any name is not a non-negative integer); with
    ``num_nodes`` N they are 0 .. N-1 and every name must be an integer below N, so nodes
    that no link names take part as isolated nodes.

    Returns the 16-type census dict. Raises FileNotFoundError, and ValueError
    "path:line: reason" for a malformed file.
    """
    return _census(_read_file(path, delimiter, header, num_nodes), threads)


def _network(network, num_nodes, delimiter, header):
    if isinstance(network, (str, bytes, os.PathLike)):
        return _read_file(network, delimiter, header, num_nodes)
    if isinstance(network, tuple) and len(network) == 2:
        return _network_from_columns(network[0], network[1], num_nodes)
    if hasattr(network, "is_directed") and hasattr(network, "adjacency"):
        return _network_from_adjacency(_adjacency(network))
    raise TypeError(
        "network must be a NetworkX DiGraph, a path of a link-list file or a pair (sources, targets), "
        f"not {type(network).__name__}"
    )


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
    """Per-node role counts: counts[v, r] is how many connected triads node nodes[v] takes
    part in at role r, named names[r] (ROLE_NAMES), of motif class classes[r]."""

    counts: "object"  # numpy.ndarray, int64, shape (len(nodes), 30)
    nodes: list
    names: tuple
    classes: tuple


def node_roles(network, *, num_nodes=None, delimiter=None, header=None, threads=0):
    """Per-node roles: for every node, its count in each of the 30 node positions of the
    13 motif classes, numbered as velquor-profile --node-roles numbers them.

    ``network``: a NetworkX DiGraph (rows in G's node order), a path of a link-list file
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


def significance(
    network, *, random, switches=10.0, seed=1, threads=0, num_nodes=None, delimiter=None, header=None, as_frame=False
):
    """Significance of the 13 motif class counts against ``random`` randomised networks.

    The randomised networks keep every node's in-, out- and mutual degree (switches of
    links, ``switches`` trials per link); they and so every number depend only on the
    network, ``seed`` and ``switches``, never on ``threads``, and are those of
    ``velquor-profile --random R --switches Q --seed S`` for the same file. ``network`` as
    for node_roles.

    Returns a dict of NumPy arrays over the 13 classes (class 1 first): 'class', 'type'
    (a list of names), 'count', 'mean', 'sd' (sample sd), 'z' ((count - mean) / sd, NaN
    where sd is 0), 'p' (two-sided empirical p with the add-one correction), 'profile'
    (z over the norm of the defined z's) and 'z_defined'. With ``as_frame=True``, a
    pandas DataFrame of the same columns indexed by type (needs pandas).

    ``random``, ``switches`` and ``seed`` take what velquor-profile takes: random 0 ..
    100000000, switches above 0 and at most 1000000, seed 0 .. 2**64 - 1 (ValueError
    outside, checked before the network is read). The memory of a run does not grow with
    ``random``: the statistics are folded one randomised network at a time.

    A KeyboardInterrupt (Ctrl-C) stops the run within a fraction of a second.
    """
    random, switches, seed = _null_options(random, switches, seed)
    net = _network(network, num_nodes, delimiter, header)
    result = _significance(net, random, switches, seed, threads)
    if as_frame:
        import pandas

        return pandas.DataFrame({k: v for k, v in result.items()}).set_index("type")
    return result
