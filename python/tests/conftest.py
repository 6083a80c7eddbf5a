# Shared fixtures of the velquor module's tests: the real networks and a reader for them.
#
# VELQUOR_TEST_DATA (tests/data of the project) and VELQUOR_SHARED_DATA (the shared
# collection beside the project) are set by ctest; without them the paths are found
# from this file's place. Tests of the shared collection skip when it is absent.
import os
import pathlib
import random

import pytest

_project = pathlib.Path(__file__).resolve().parents[2]
TEST_DATA = pathlib.Path(os.environ.get("VELQUOR_TEST_DATA", _project / "tests" / "data"))
SHARED_DATA = pathlib.Path(os.environ.get("VELQUOR_SHARED_DATA", _project.parent / "shared" / "data"))


def read_links(path):
    """The links of a tab-separated link list and its node count (the largest id + 1)."""
    sources, targets = [], []
    with open(path) as f:
        for line in f:
            fields = line.split("\t")
            if len(fields) >= 2:
                sources.append(int(fields[0]))
                targets.append(int(fields[1]))
    return sources, targets, max(sources + targets) + 1


def digraph_of(path):
    nx = pytest.importorskip("networkx")
    sources, targets, n = read_links(path)
    G = nx.DiGraph()
    G.add_nodes_from(range(n))
    G.add_edges_from(zip(sources, targets))
    return G


LABELS = [
    lambda i: i,
    lambda i: f"n{i}",
    lambda i: (i % 3, str(i)),
    lambda i: i if i % 2 else f"s{i}",       # ints and strings in one graph
    lambda i: 10**20 + i,                     # ints beyond 64 bits
    lambda i: float(i) + 0.5,
]


def random_digraph(seed):
    """A small DiGraph drawn from `seed`: sparse or dense, with mutual pairs, self-loops,
    isolated nodes and one of the label kinds."""
    nx = pytest.importorskip("networkx")
    rng = random.Random(seed)
    n = rng.randint(0, 40)
    label = LABELS[seed % len(LABELS)]
    G = nx.DiGraph()
    order = list(range(n))
    rng.shuffle(order)  # node insertion order unrelated to the labels
    G.add_nodes_from(label(i) for i in order)
    p = rng.choice([0.02, 0.1, 0.3, 0.8])
    for u in range(n):
        for v in range(n):
            if u != v and rng.random() < p:
                G.add_edge(label(u), label(v))
                if rng.random() < 0.3:
                    G.add_edge(label(v), label(u))
    for u in rng.sample(range(n), k=min(n, rng.randint(0, 3))):
        G.add_edge(label(u), label(u))
    return G


def pytest_configure(config):
    config.addinivalue_line("markers", "slow: networks of the shared collection (NetworkX takes minutes)")
