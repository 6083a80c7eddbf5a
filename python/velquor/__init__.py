"""Velquor: the triad census of directed networks, exact at any size.

Entry points (all return the 16 triad types in networkx.triadic_census's order,
'003' .. '300', mapped to Python ints):

- triadic_census(G, nodelist=None): a NetworkX DiGraph, with NetworkX's semantics.
- census(sources, targets, num_nodes=None): link columns (NumPy arrays of any integer
  dtype, read in place, or sequences of ints).

The counting runs in C++ with the interpreter's lock released, on all processors
unless ``threads`` says otherwise.
"""

from ._velquor import TRIAD_TYPES, census, _adjacency_census

__all__ = ["TRIAD_TYPES", "census", "triadic_census"]
__version__ = "2.0"


def _networkx():
    import networkx

    return networkx


def triadic_census(G, nodelist=None, *, threads=0):
    """Triad census of a directed NetworkX graph: the same dict as networkx.triadic_census(G).

    Every node of G takes part, isolated ones included; self-loops are ignored; in a
    MultiDiGraph parallel edges count once. With ``nodelist`` (an iterable of nodes of
    G), only the triads with at least one node of the list are counted, as NetworkX
    does; an empty list gives all zeros. ``threads``: processors to count on (0: all).

    Raises networkx.NetworkXNotImplemented ("not implemented for undirected type") for an
    undirected graph, and ValueError ("nodelist includes duplicate nodes or nodes not in
    G") for a node list that names a node twice or a node not in G, as NetworkX does.
    """
    if not G.is_directed():
        raise _networkx().NetworkXNotImplemented("not implemented for undirected type")
    adj = getattr(G, "_adj", None)
    if type(adj) is not dict:
        # Graph views (subgraphs, reversed graphs) filter a dict: take their successors.
        adj = dict(G.adjacency())
    return _adjacency_census(adj, nodelist, threads)
