# velquor.quad_census: the 218 classes of 4-node sets against a brute-force census that
# types every 4-node set by its smallest relabelled code (sharing nothing with the core),
# the class table's columns, and igraph's motifs_randesu(size=4) on the connected classes
# of real and generated networks.
import itertools
import random

import pytest

import velquor

from conftest import TEST_DATA, read_links

PAIRS = [(i, j) for i in range(4) for j in range(4) if i != j]


def brute_force(n, links):
    """Count of each canonical code over all 4-node sets of nodes 0 .. n-1."""
    counts = {}
    for quad in itertools.combinations(range(n), 4):
        best = None
        for p in itertools.permutations(quad):
            code = "".join("1" if (p[i], p[j]) in links else "0" for i, j in PAIRS)
            best = code if best is None or code < best else best
        counts[best] = counts.get(best, 0) + 1
    return counts


def random_network(seed):
    rng = random.Random(seed)
    n = rng.randint(0, 11)
    p = rng.choice([0.1, 0.3, 0.6, 0.9])
    links = {(u, v) for u in range(n) for v in range(n) if u != v and rng.random() < p}
    return n, links


@pytest.mark.parametrize("seed", range(30))
def test_counts_are_those_of_a_brute_force_census(seed):
    n, links = random_network(seed)
    sources = [u for u, _ in links] + [0] * (n > 0)  # and one self-link, which is ignored
    targets = [v for _, v in links] + [0] * (n > 0)
    result = velquor.quad_census((sources, targets), num_nodes=n, threads=1 + seed % 3)
    got = {code: count for code, count in zip(result["code"], result["count"]) if count}
    assert got == brute_force(n, links)


def test_class_table():
    result = velquor.quad_census(([0, 1], [1, 2]), num_nodes=4)
    assert result["class"] == list(range(1, 219))
    assert len(set(result["code"])) == 218 and all(len(c) == 12 and set(c) <= {"0", "1"} for c in result["code"])
    assert result["connected"] == [True] * 199 + [False] * 19
    assert result["skeleton"][0] == "path" and result["skeleton"][-1] == "triangle and isolated node"
    assert sum(result["count"]) == 1 and all(type(c) is int for c in result["count"])
    # Classes are typed by their representative: the smallest code of all relabellings.
    for code in result["code"]:
        edges = [pair for bit, pair in zip(code, PAIRS) if bit == "1"]
        assert brute_force(4, set(edges)) == {code: 1}


def test_counts_beyond_64_bits_are_exact():
    # 2**18 + 4 nodes, no links: C(n, 4) empty sets, above 2**64.
    n = 2**18 + 4
    result = velquor.quad_census(([], []), num_nodes=n)
    assert result["count"][result["skeleton"].index("empty")] == n * (n - 1) * (n - 2) * (n - 3) // 24 > 2**64


def test_as_frame():
    pandas = pytest.importorskip("pandas")
    frame = velquor.quad_census(TEST_DATA / "ecoli-transcription.txt", as_frame=True)
    assert isinstance(frame, pandas.DataFrame) and list(frame.index[:3]) == [1, 2, 3]


def power_law(nodes, links, seed):
    """A directed network whose nodes' chances to send and to receive follow a power law."""
    rng = random.Random(seed)
    weights = [(k + 1) ** -0.7 for k in range(nodes)]
    sources = rng.choices(range(nodes), weights=weights, k=links)
    targets = rng.choices(range(nodes), weights=list(reversed(weights)), k=links)
    return sources, targets


@pytest.mark.parametrize("network", ["ecoli", pytest.param("power law", marks=pytest.mark.slow)])
def test_connected_classes_are_those_of_igraph(network):
    igraph = pytest.importorskip("igraph")
    if network == "ecoli":
        sources, targets, n = read_links(TEST_DATA / "ecoli-transcription.txt")
    else:
        n = 4000
        sources, targets = power_law(n, 20000, seed=7)
    g = igraph.Graph(n=n, edges=list(zip(sources, targets)), directed=True)
    g.simplify(multiple=True, loops=True)
    result = velquor.quad_census(g)
    assert sorted(result["igraph"]) == list(range(218))
    motifs = g.motifs_randesu(size=4)
    compared = 0
    for k, connected, count in zip(result["igraph"], result["connected"], result["count"]):
        if connected:
            assert count == int(motifs[k]), k
            compared += 1
    assert compared == 199
