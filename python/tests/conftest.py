# Shared fixtures of the velquor module's tests: the real networks and a reader for them.
#
# VELQUOR_TEST_DATA (tests/data of the project) and VELQUOR_SHARED_DATA (the shared
# collection beside the project) are set by ctest; without them the paths are found
# from this file's place. Tests of the shared collection skip when it is absent.
import os
import pathlib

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


def pytest_configure(config):
    config.addinivalue_line("markers", "slow: networks of the shared collection (NetworkX takes minutes)")
