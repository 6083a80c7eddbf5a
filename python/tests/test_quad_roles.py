# velquor.quad_roles: every node's 4-node positions against a brute-force walk over every
# 4-node set that names each node's position from the set's smallest relabelled code
# (sharing nothing with the core), column sums against quad_census, and the row order of
# each kind of network.
import itertools
import random

import networkx as nx
import numpy
import pytest

import velquor

PAIRS = [(i, j) for i in range(4) for j in range(4) if i != j]


def connected(quad, links):
    reached, frontier = {quad[0]}, [quad[0]]
    while frontier:
        u = frontier.pop()
        for v in quad:
            if v not in reached and ((u, v) in links or (v, u) in links):
                reached.add(v)
                frontier.append(v)
    return len(reached) == 4


def brute_force(n, links, number_of_code):
    """{(node, position name): count} over every weakly connected 4-node set."""
    counts = {}
    for quad in itertools.combinations(range(n), 4):
        if not connected(quad, links):
            continue
        codes = {}
        for p in itertools.permutations(range(4)):  # node quad[x] relabelled p[x]
            at = {quad[x]: p[x] for x in range(4)}
            moved = {(at[u], at[v]) for u in quad for v in quad if (u, v) in links}
            codes.setdefault("".join("1" if pair in moved else "0" for pair in PAIRS), []).append(p)
        best = min(codes)
        for x in range(4):
            nodes = "".join(sorted({"abcd"[p[x]] for p in codes[best]}))
            key = (quad[x], f"{number_of_code[best]}:{best}:{nodes}")
            counts[key] = counts.get(key, 0) + 1
    return counts


def random_network(seed):
    rng = random.Random(seed)
    n = rng.randint(0, 10)
    p = rng.choice([0.15, 0.35, 0.6, 0.9])
    return n, {(u, v) for u in range(n) for v in range(n) if u != v and rng.random() < p}


@pytest.mark.parametrize("seed", range(25))
def test_positions_are_those_of_a_brute_force_walk(seed):
    n, links = random_network(seed)
    census = velquor.quad_census(([u for u, _ in links], [v for _, v in links]), num_nodes=n)
    number_of_code = dict(zip(census["code"], census["class"]))
    roles = velquor.quad_roles(([u for u, _ in links], [v for _, v in links]), num_nodes=n, threads=1 + seed % 2)
    assert roles.counts.dtype == numpy.uint64
    assert roles.counts.shape == (n, 697)
    assert roles.nodes == list(range(n))
    got = {(v, roles.names[p]): int(roles.counts[v, p]) for v, p in zip(*numpy.nonzero(roles.counts))}
    assert got == brute_force(n, links, number_of_code)
    # column sums: class count times the nodes holding the position
    count_of_class = dict(zip(census["class"], census["count"]))
    for p, name in enumerate(roles.names):
        assert int(roles.counts[:, p].sum()) == count_of_class[roles.classes[p]] * len(name.split(":")[2])


def test_rows_follow_each_networks_node_order(tmp_path):
    graph = nx.DiGraph([("hub", "x"), ("hub", "y"), ("x", "z"), ("z", "x"), ("y", "w")])
    graph.add_node("alone")
    by_graph = velquor.quad_roles(graph)
    assert by_graph.nodes == list(graph.nodes)
    index = {v: i for i, v in enumerate(graph.nodes)}
    columns = ([index[u] for u, _ in graph.edges], [index[v] for _, v in graph.edges])
    by_columns = velquor.quad_roles(columns, num_nodes=len(index))
    assert (by_columns.counts == by_graph.counts).all()
    assert not by_graph.counts[index["alone"]].any()
    path = tmp_path / "net.txt"
    path.write_text("".join(f"{u}\t{v}\n" for u, v in graph.edges))
    by_file = velquor.quad_roles(str(path), delimiter="\t")
    for row, node in enumerate(by_file.nodes):
        assert (by_file.counts[row] == by_graph.counts[index[node]]).all()
    assert velquor.QUAD_POSITION_NAMES == by_graph.names and len(set(by_graph.names)) == 697
