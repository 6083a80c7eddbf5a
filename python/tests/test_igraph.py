# python-igraph graphs as networks: the census equals Graph.triad_census() (of the simple
# graph: velquor counts a repeated link once, as a DiGraph holds it), node lists are vertex
# indexes with NetworkX's semantics, and roles, significance and the 4-node census read an
# igraph Graph as the same links given as columns.
import random

import pytest

import velquor

from conftest import SHARED_DATA, TEST_DATA, random_digraph, read_links

igraph = pytest.importorskip("igraph")
np = pytest.importorskip("numpy")
nx = pytest.importorskip("networkx")


def graph_of(path):
    sources, targets, n = read_links(path)
    return igraph.Graph(n=n, edges=list(zip(sources, targets)), directed=True)


def igraph_census(g):
    simple = g.copy()
    simple.simplify(multiple=True, loops=True)
    return dict(zip(velquor.triadic_census(nx.DiGraph()), simple.triad_census()))


def assert_census_is_igraph(g):
    got = velquor.triadic_census(g)
    assert got == igraph_census(g) and list(got) == list(nx.triadic_census(nx.DiGraph()))


@pytest.mark.parametrize("name", ["ecoli-transcription.txt", "celegans-neural.txt", "florida-bay-wet.txt"])
def test_census_is_that_of_igraph(name):
    assert_census_is_igraph(graph_of(TEST_DATA / name))


@pytest.mark.slow
@pytest.mark.parametrize(
    "name",
    ["polblogs.txt", "email-eu-core.txt", "p2p-gnutella08.txt", "wiki-vote.txt", "p2p-gnutella24.txt", "cit-hepth.txt",
     "soc-slashdot0902.txt"],
)
def test_shared_networks_are_those_of_igraph(name):
    path = SHARED_DATA / name
    if not path.exists():
        pytest.skip(f"{path} is absent")
    assert_census_is_igraph(graph_of(path))


@pytest.mark.parametrize("seed", range(0, 120, 3))
def test_multigraphs_and_node_lists_are_networkx_semantics(seed):
    G = random_digraph(seed)
    G.remove_edges_from(list(nx.selfloop_edges(G)))  # NetworkX miscounts node lists with them
    index = {v: x for x, v in enumerate(G)}
    edges = [(index[u], index[v]) for u, v in G.edges]
    rng = random.Random(seed)
    extra = rng.sample(edges, k=len(edges) // 4) + [(x, x) for x in range(min(3, len(G)))]
    g = igraph.Graph(n=len(G), edges=edges + extra, directed=True)  # repeated links and self-links
    assert velquor.triadic_census(g) == nx.triadic_census(G)
    listed = rng.sample(range(len(G)), k=rng.randint(0, len(G)))
    assert velquor.triadic_census(g, listed) == nx.triadic_census(G, [list(G)[x] for x in listed])


@pytest.mark.parametrize(
    "nodelist", [[0, 0], [5], [-1], ["0"], [True]], ids=["twice", "too large", "negative", "a string", "a bool"]
)
def test_bad_node_lists_are_networkx_errors(nodelist):
    g = igraph.Graph(n=3, edges=[(0, 1), (1, 2)], directed=True)
    with pytest.raises(ValueError, match="nodelist includes duplicate nodes or nodes not in G"):
        velquor.triadic_census(g, nodelist)


@pytest.mark.parametrize(
    "call",
    [velquor.triadic_census, velquor.node_roles, velquor.quad_census, lambda g: velquor.significance(g, random=2)],
    ids=["triadic_census", "node_roles", "quad_census", "significance"],
)
def test_undirected_graphs_are_refused(call):
    with pytest.raises(ValueError, match="the igraph Graph is undirected"):
        call(igraph.Graph(n=3, edges=[(0, 1), (1, 2)]))


def test_roles_significance_and_quads_read_the_graph_as_its_columns():
    sources, targets, n = read_links(TEST_DATA / "ecoli-transcription.txt")
    columns = (np.array(sources), np.array(targets))
    g = igraph.Graph(n=n, edges=list(zip(sources, targets)), directed=True)
    roles = velquor.node_roles(g)
    assert roles.nodes == list(range(n)) and np.array_equal(roles.counts, velquor.node_roles(columns).counts)
    ours, theirs = velquor.significance(g, random=6, seed=3), velquor.significance(columns, random=6, seed=3)
    for key in ("count", "mean", "sd", "z", "p"):
        assert np.array_equal(ours[key], theirs[key], equal_nan=True), key
    assert velquor.quad_census(g) == velquor.quad_census(columns)


def test_graphs_of_derived_classes_are_igraph_graphs():
    class Named(igraph.Graph):
        pass

    g = Named(n=4, edges=[(0, 1), (1, 2), (2, 0), (2, 3)], directed=True)
    assert_census_is_igraph(g)
