"""The NetworkX backend ``velquor``: NetworkX hands its dispatchable triad functions to the
census core, by ``nx.triadic_census(G, backend="velquor")`` or, for every call, by
``nx.config.backend_priority = ["velquor"]`` (or NETWORKX_BACKEND_PRIORITY=velquor).

NetworkX finds BackendInterface through the entry point ``networkx.backends`` and the
backend's description through ``networkx.backend_info`` (the package _nx_velquor). A
NetworkX graph is handed over as a VelquorGraph, which refers to the graph itself (no
copy): the census reads its adjacency at each call. ``can_run`` refuses what the backend
does not count as NetworkX does (undirected graphs, the types of multigraphs), so NetworkX
runs its own function there when fallback is on. The functions NetworkX dispatches and
the backend does not have (``triads_by_type``, ``all_triads``) are NetworkX's own.

``calls`` counts the calls NetworkX dispatched here, by function name.
"""

import collections

import networkx as nx

from . import triadic_census as _census

calls = collections.Counter()


class VelquorGraph:
    """A NetworkX directed graph handed to the backend: ``nx_graph`` is that graph."""

    __networkx_backend__ = "velquor"

    def __init__(self, nx_graph):
        self.nx_graph = nx_graph

    def is_directed(self):
        return self.nx_graph.is_directed()

    def is_multigraph(self):
        return self.nx_graph.is_multigraph()

    def __len__(self):
        return len(self.nx_graph)

    def __repr__(self):
        return f"VelquorGraph({self.nx_graph!r})"


def _nx_graph(G):
    if not isinstance(G, VelquorGraph):
        return G
    # NetworkX keeps converted graphs in G.__networkx_cache__ and warns when it reuses one,
    # since a graph changed behind its back leaves its conversion stale. A VelquorGraph
    # reads the graph itself at each call, so it is never stale and costs nothing to
    # make: it is not kept.
    cache = getattr(G.nx_graph, "__networkx_cache__", None)
    if cache:
        cache.get("backends", {}).pop("velquor", None)
    return G.nx_graph


def _graph_argument(args, kwargs):
    return _nx_graph(args[0] if args else kwargs.get("G"))


def _why_not(name, G):
    """Why the backend cannot run `name` on G, or None when it can."""
    if name == "is_triad":
        return None  # answered for any object, as NetworkX answers
    if not isinstance(G, nx.Graph):
        return "velquor takes NetworkX graphs"
    if not G.is_directed():
        return "velquor counts directed graphs only"
    if name == "triad_type" and G.is_multigraph():
        return "NetworkX types a multigraph's triad by its edge count, parallel edges included"
    return None


def _is_triad(G):
    """NetworkX's test: a directed graph of three nodes without self-loops."""
    return isinstance(G, nx.Graph) and G.order() == 3 and G.is_directed() and not any(G.has_edge(v, v) for v in G)


class BackendInterface:
    """The backend NetworkX loads: conversions, can_run and the functions it runs."""

    @staticmethod
    def convert_from_nx(graph, *, edge_attrs=None, node_attrs=None, preserve_edge_attrs=False,
                        preserve_node_attrs=False, preserve_graph_attrs=False, name=None, graph_name=None):
        return VelquorGraph(graph)

    @staticmethod
    def convert_to_nx(obj, *, name=None):
        return _nx_graph(obj)

    @staticmethod
    def can_run(name, args, kwargs):
        why = _why_not(name, _graph_argument(args, kwargs))
        return True if why is None else why

    @staticmethod
    def should_run(name, args, kwargs):
        return True

    @staticmethod
    def triadic_census(G, nodelist=None, *, threads=0):
        calls["triadic_census"] += 1
        return _census(_nx_graph(G), nodelist, threads=threads)

    @staticmethod
    def is_triad(G):
        calls["is_triad"] += 1
        return _is_triad(_nx_graph(G))

    @staticmethod
    def triad_type(G):
        calls["triad_type"] += 1
        G = _nx_graph(G)
        if not _is_triad(G):
            raise nx.NetworkXAlgorithmError("G is not a triad (order-3 DiGraph)")
        census = _census(G, threads=1)
        return next(t for t, count in census.items() if count)
