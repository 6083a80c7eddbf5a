# The NetworkX backend velquor: its registration (entry points, get_info without the
# extension), what it agrees to run, its functions against NetworkX's own, and, with a
# NetworkX that dispatches (3.2 and later), the calls NetworkX hands to it.
import importlib.metadata
import json
import random
import subprocess
import sys

import pytest

from conftest import random_digraph

nx = pytest.importorskip("networkx")
backend = pytest.importorskip("velquor.networkx_backend")
B = backend.BackendInterface

dispatching = tuple(int(x) for x in nx.__version__.split(".")[:2]) >= (3, 2)
needs_dispatch = pytest.mark.skipif(not dispatching, reason=f"NetworkX {nx.__version__} dispatches to no backend")


def test_registered_and_described_without_the_extension():
    eps = {(ep.group, ep.name): ep for ep in importlib.metadata.entry_points().select(name="velquor")}
    assert eps[("networkx.backends", "velquor")].load() is B
    # NetworkX reads get_info at its own import: that must load neither the extension nor NetworkX.
    probe = (
        "import json, sys, importlib.metadata as m;"
        "[ep] = m.entry_points().select(group='networkx.backend_info', name='velquor');"
        "info = ep.load()();"
        "print(json.dumps([info['backend_name'], sorted(info['functions']),"
        " [x for x in ('velquor', 'velquor._velquor', 'networkx') if x in sys.modules]]))"
    )
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, check=True)
    assert json.loads(done.stdout) == ["velquor", ["is_triad", "triad_type", "triadic_census"], []]
    info = eps[("networkx.backend_info", "velquor")].load()()
    assert all(hasattr(B, name) for name in info["functions"])


@pytest.mark.parametrize(
    "name, graph, runs",
    [
        ("triadic_census", nx.DiGraph([(0, 1)]), True),
        ("triadic_census", nx.MultiDiGraph([(0, 1), (0, 1)]), True),
        ("triadic_census", nx.Graph([(0, 1)]), False),
        ("triadic_census", "not a graph", False),
        ("triad_type", nx.DiGraph([(0, 1), (1, 2)]), True),
        ("triad_type", nx.MultiDiGraph([(0, 1), (0, 1), (1, 2)]), False),  # NetworkX counts parallel edges
        ("triad_type", nx.Graph([(0, 1), (1, 2)]), False),
        ("is_triad", nx.Graph([(0, 1), (1, 2)]), True),
        ("is_triad", 7, True),
    ],
)
def test_can_run(name, graph, runs):
    for args, kwargs in (((graph,), {}), ((), {"G": graph}), ((B.convert_from_nx(graph),), {})):
        answer = B.can_run(name, args, kwargs)
        assert answer is True if runs else isinstance(answer, str) and answer


def test_conversions_keep_the_graph():
    G = nx.DiGraph([(0, 1)])
    converted = B.convert_from_nx(G, name="triadic_census")
    assert converted.__networkx_backend__ == "velquor" and converted.nx_graph is G
    assert B.convert_to_nx(converted) is G
    assert B.convert_to_nx({"003": 1}) == {"003": 1}


@pytest.mark.parametrize("seed", range(0, 200, 4))
def test_triadic_census_is_networkx_with_and_without_node_lists(seed):
    G = random_digraph(seed)
    G.remove_edges_from(list(nx.selfloop_edges(G)))  # NetworkX miscounts node lists with them
    converted = B.convert_from_nx(G)
    got = B.triadic_census(converted)
    assert got == nx.triadic_census(G) and list(got) == list(nx.triadic_census(G))
    nodelist = random.Random(seed).sample(list(G), k=len(G) // 3)
    assert B.triadic_census(converted, nodelist, threads=2) == nx.triadic_census(G, nodelist)


def test_triad_type_of_every_labelled_triad():
    # All 64 link patterns on three nodes, against NetworkX's own typing.
    pairs = [(u, v) for u in range(3) for v in range(3) if u != v]
    for bits in range(64):
        G = nx.DiGraph()
        G.add_nodes_from(range(3))
        G.add_edges_from(p for x, p in enumerate(pairs) if bits >> x & 1)
        assert B.triad_type(B.convert_from_nx(G)) == nx.triad_type(G), sorted(G.edges)
        assert B.is_triad(G)


@pytest.mark.parametrize(
    "graph",
    [nx.DiGraph([(0, 1), (1, 2), (2, 3)]), nx.DiGraph([(0, 1), (1, 1), (1, 2)]), nx.DiGraph([(0, 1)])],
)
def test_non_triads_are_refused_as_networkx_refuses_them(graph):
    assert not B.is_triad(graph) and not nx.is_triad(graph)
    with pytest.raises(nx.NetworkXAlgorithmError, match="G is not a triad"):
        B.triad_type(graph)
    with pytest.raises(nx.NetworkXAlgorithmError, match="G is not a triad"):
        nx.triad_type(graph)


@needs_dispatch
@pytest.mark.parametrize("seed", range(200))
def test_networkx_dispatches_the_census(seed):
    G = random_digraph(seed)
    G.remove_edges_from(list(nx.selfloop_edges(G)))
    before = backend.calls["triadic_census"]
    got = nx.triadic_census(G, backend="velquor")
    assert backend.calls["triadic_census"] == before + 1
    expected = nx.triadic_census(G, backend="networkx")
    assert got == expected and list(got) == list(expected)


@needs_dispatch
def test_backend_priority_and_backend_arguments():
    G = nx.gnp_random_graph(30, 0.2, directed=True, seed=3)
    expected = nx.triadic_census(G, backend="networkx")
    before = dict(backend.calls)
    with nx.config.backend_priority(algos=["velquor"]):
        assert nx.triadic_census(G) == expected
        assert nx.triad_type(G.subgraph([0, 1, 2])) == nx.triad_type(G.subgraph([0, 1, 2]), backend="networkx")
    assert nx.triadic_census(G, nodelist=[0, 1], backend="velquor", threads=2) == nx.triadic_census(
        G, nodelist=[0, 1], backend="networkx"
    )
    assert backend.calls["triadic_census"] == before.get("triadic_census", 0) + 2
    assert backend.calls["triad_type"] == before.get("triad_type", 0) + 1
    # Undirected graphs stay NetworkX's, with its error.
    with pytest.raises(nx.NetworkXNotImplemented):
        nx.triadic_census(nx.path_graph(3), backend="velquor")
