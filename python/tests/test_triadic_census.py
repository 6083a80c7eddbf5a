# velquor.triadic_census against networkx.triadic_census: seeded random DiGraphs with
# every feature NetworkX must see through (isolated nodes, self-loops, mutual pairs,
# labels of any hashable type, node lists, multigraphs, graph views), the real networks,
# and the errors NetworkX raises.
import random

import pytest

import velquor

nx = pytest.importorskip("networkx")

from conftest import SHARED_DATA, TEST_DATA, digraph_of, random_digraph  # noqa: E402

@pytest.mark.parametrize("seed", range(600))
def test_random_digraphs_match_networkx(seed):
    G = random_digraph(seed)
    expected = nx.triadic_census(G)
    got = velquor.triadic_census(G, threads=1 + seed % 3)
    assert list(got) == list(expected)
    assert got == expected
    assert all(type(v) is int for v in got.values())


@pytest.mark.parametrize("seed", range(0, 600, 3))
def test_node_lists_match_networkx(seed):
    # NetworkX (2.8 and 3.6) miscounts node lists in graphs with self-loops (see the
    # next test), so its answer is taken for the graph without them, which by NetworkX's
    # own contract has the same census.
    G = random_digraph(seed)
    rng = random.Random(-seed)
    nodelist = rng.sample(list(G), k=rng.randint(0, len(G)))
    loopless = nx.DiGraph(G)
    loopless.remove_edges_from(list(nx.selfloop_edges(G)))
    expected = nx.triadic_census(loopless, nodelist)
    assert velquor.triadic_census(G, nodelist) == expected
    assert velquor.triadic_census(G, iter(nodelist)) == expected


def test_node_list_ignores_self_loops():
    # 0   1⟲   2⟲ with nodelist [0]: one triad, no link in it (003). NetworkX 2.8 and
    # 3.6 report it as 102, and negative 003 counts on larger such graphs.
    G = nx.DiGraph([(1, 1), (2, 2)])
    G.add_node(0)
    got = velquor.triadic_census(G, [0])
    assert got == {t: int(t == "003") for t in velquor.TRIAD_TYPES}


@pytest.mark.parametrize("seed", range(40))
def test_multigraphs_and_views_match_networkx(seed):
    G = random_digraph(seed)
    M = nx.MultiDiGraph(G)
    M.add_edges_from(list(G.edges)[::2])  # parallel edges count once
    assert velquor.triadic_census(M) == nx.triadic_census(M)
    half = list(G)[: len(G) // 2]
    for view in (G.subgraph(half), G.reverse(copy=False), nx.subgraph_view(G, filter_edge=lambda u, v: hash((u, v)) % 2)):
        assert velquor.triadic_census(view) == nx.triadic_census(view)


@pytest.mark.parametrize("name", ["ecoli-transcription.txt", "celegans-neural.txt", "florida-bay-wet.txt"])
def test_real_networks_match_networkx(name):
    G = digraph_of(TEST_DATA / name)
    assert velquor.triadic_census(G) == nx.triadic_census(G)


@pytest.mark.slow
@pytest.mark.parametrize("name", ["email-eu-core.txt", "polblogs.txt", "p2p-gnutella08.txt", "wiki-vote.txt"])
def test_shared_networks_match_networkx(name):
    path = SHARED_DATA / name
    if not path.exists():
        pytest.skip(f"{path} is absent")
    G = digraph_of(path)
    assert velquor.triadic_census(G) == nx.triadic_census(G)


def _raises_like_networkx(call_velquor, call_networkx):
    with pytest.raises(Exception) as theirs:
        call_networkx()
    with pytest.raises(type(theirs.value)) as ours:
        call_velquor()
    assert str(ours.value) == str(theirs.value)


@pytest.mark.parametrize(
    "graph, nodelist",
    [
        (nx.Graph([(0, 1), (1, 2)]), None),              # undirected
        (nx.MultiGraph([(0, 1), (0, 1)]), None),         # undirected multigraph
        (nx.DiGraph([(0, 1), (1, 2)]), [0, 0]),          # a node twice
        (nx.DiGraph([(0, 1), (1, 2)]), [0, 7]),          # a node not in G
        (nx.DiGraph([(0, 1), (1, 2)]), ["0"]),           # the label's type matters
    ],
)
def test_errors_are_those_of_networkx(graph, nodelist):
    _raises_like_networkx(lambda: velquor.triadic_census(graph, nodelist), lambda: nx.triadic_census(graph, nodelist))


def test_undirected_is_networkx_not_implemented():
    with pytest.raises(nx.NetworkXNotImplemented, match="not implemented for undirected type"):
        velquor.triadic_census(nx.path_graph(4))


def test_negative_threads_is_a_value_error():
    with pytest.raises(ValueError, match="threads"):
        velquor.triadic_census(nx.DiGraph([(0, 1)]), threads=-1)
