# The file, roles and significance entry points: a file, its link columns and its
# DiGraph give the same census, roles and significance; roles and significance are
# those velquor-profile writes for the same file and seed; the file reader's options
# and errors; a KeyboardInterrupt stops a long significance run.
import _thread
import gzip
import json
import math
import os
import random
import shutil
import subprocess
import threading
import time

import pytest

import velquor

from conftest import TEST_DATA, read_links

np = pytest.importorskip("numpy")
nx = pytest.importorskip("networkx")

NETWORKS = ["ecoli-transcription.txt", "celegans-neural.txt", "florida-bay-wet.txt"]
PROFILE = os.environ.get("VELQUOR_PROFILE", "")
needs_profile = pytest.mark.skipif(not os.path.isfile(PROFILE), reason="velquor-profile is not built")


def file_network(name):
    """The file's links as columns, and its DiGraph with the file's names in increasing order."""
    sources, targets, _ = read_links(TEST_DATA / name)
    G = nx.DiGraph()
    G.add_nodes_from(sorted(set(sources) | set(targets)))
    G.add_edges_from(zip(sources, targets))
    return np.array(sources), np.array(targets), G


def run_profile(*args):
    done = subprocess.run([PROFILE, "-q", *map(str, args)], capture_output=True, text=True, check=True)
    return done.stdout


@pytest.mark.parametrize("name", NETWORKS)
def test_file_columns_and_digraph_agree(name, tmp_path):
    sources, targets, G = file_network(name)
    path = TEST_DATA / name
    expected = velquor.triadic_census(G)
    assert velquor.census_file(path) == expected
    assert velquor.census_file(str(path), threads=1) == expected
    packed = tmp_path / (name + ".gz")
    packed.write_bytes(gzip.compress(path.read_bytes()))
    assert velquor.census_file(packed) == expected
    n = int(max(sources.max(), targets.max())) + 10
    assert velquor.census_file(path, num_nodes=n) == velquor.census(sources, targets, n)


def test_file_reader_options(tmp_path, capsys):
    # Labels, a header of column words, commas: the triangle a->b->c->a and c->d, and a
    # self-link. The header is detected, with a note; read as a link, it names two more nodes.
    labelled = tmp_path / "labels.csv"
    labelled.write_text("from,to,weight\n# comment\na,b,1\nb,c,2\nc,a,3\nc,d,1\nd,d,1\n")
    G = nx.DiGraph([("a", "b"), ("b", "c"), ("c", "a"), ("c", "d")])
    assert velquor.census_file(labelled, header=True) == nx.triadic_census(G)
    assert capsys.readouterr().err == ""
    assert velquor.census_file(labelled) == nx.triadic_census(G)
    assert capsys.readouterr().err.startswith(f"velquor: {labelled}: line 1 read as a header")
    assert velquor.census_file(labelled, quiet=True) == nx.triadic_census(G)
    assert capsys.readouterr().err == ""
    G.add_edge("from", "to")
    assert velquor.census_file(labelled, header=False) == nx.triadic_census(G)
    semicolons = tmp_path / "ids.txt"
    semicolons.write_text("0;1\n1;2\n2;0\n")
    assert velquor.census_file(semicolons, delimiter=";", header=False, num_nodes=5) == velquor.census(
        [0, 1, 2], [1, 2, 0], 5
    )
    assert velquor.node_roles(labelled, header=True).nodes == ["a", "b", "c", "d"]


@pytest.mark.parametrize(
    "text, options, error, message",
    [
        (None, {}, FileNotFoundError, "No such file"),
        ("0\t1\n5\t2\n", {"num_nodes": 3}, ValueError, r":2: "),
        ("0\t1\n", {"delimiter": "ab"}, ValueError, "delimiter must be one ASCII character"),
        ("0\t1\n", {"num_nodes": -1}, ValueError, "num_nodes must be 0 or more"),
        ("0\t1\n2\tx\n", {"ids": "integer"}, ValueError, r":2: node 'x' is not a non-negative integer"),
        ("0\t1\n", {"ids": "text"}, ValueError, "ids must be None, 'integer' or 'label'"),
        ("0\t1\n", {"input_format": "gexf"}, ValueError, "input_format must be None"),
        ("0\t1\n", {"input_format": "gml"}, ValueError, r":1: expected a key, found '0'"),
        ('{"nodes": []}\n', {}, ValueError, "looks like JSON"),
    ],
)
def test_file_errors(tmp_path, text, options, error, message):
    path = tmp_path / "net.txt"
    if text is not None:
        path.write_text(text)
    with pytest.raises(error, match=message):
        velquor.census_file(path, **options)


@pytest.mark.parametrize("write", ["write_gml", "write_pajek", "write_graphml"])
def test_files_networkx_writes(tmp_path, write):
    # NetworkX's writers, directed and undirected, isolated nodes included: the census of
    # the DiGraph NetworkX reads back.
    G = nx.gnp_random_graph(30, 0.1, seed=7, directed=True)
    G.add_nodes_from(["alone", "apart"])
    for graph in (G, G.to_undirected()):
        path = tmp_path / f"net.{write[6:]}"
        getattr(nx, write)(graph, path)
        back = nx.DiGraph(getattr(nx, "read" + write[5:])(path))
        assert velquor.census_file(path, quiet=True) == nx.triadic_census(back)
        assert velquor.census_file(path, input_format=write[6:], quiet=True) == nx.triadic_census(back)


@pytest.mark.parametrize("name", NETWORKS)
def test_roles_agree_across_inputs_and_with_the_census(name):
    sources, targets, G = file_network(name)
    by_file = velquor.node_roles(TEST_DATA / name)
    by_graph = velquor.node_roles(G, threads=1)
    by_columns = velquor.node_roles((sources, targets))
    assert by_file.counts.dtype == np.int64 and by_file.counts.shape == (len(G), 30)
    assert by_file.nodes == list(G) and by_graph.nodes == list(G)
    assert np.array_equal(by_file.counts, by_graph.counts)
    # Columns keep the ids 0 .. max as rows: the file's nodes are some of them.
    assert np.array_equal(by_columns.counts[by_file.nodes], by_file.counts)
    assert by_columns.counts.sum() == by_file.counts.sum()
    # Every connected triad of class c gives its three nodes one role of class c each.
    census = velquor.census_file(TEST_DATA / name)
    classes = np.array(velquor.ROLE_CLASSES)
    for c, t in enumerate(velquor.CLASS_TYPES, start=1):
        assert by_file.counts[:, classes == c].sum() == 3 * census[t]


def test_roles_rows_follow_the_digraph_node_order():
    # Per node, the role counts sum to the connected triads it is in.
    G = nx.gnp_random_graph(25, 0.15, seed=4, directed=True)
    G = nx.relabel_nodes(G, {v: f"v{(v * 7) % 25}" for v in G})
    G.add_node("alone")
    roles = velquor.node_roles(G)
    assert roles.nodes == list(G)
    for v, row in zip(roles.nodes, roles.counts):
        others = [u for u in G if u != v]
        connected = sum(
            1
            for i, a in enumerate(others)
            for b in others[i + 1 :]
            if nx.triad_type(G.subgraph([v, a, b])) not in ("003", "012", "102")
        )
        assert row.sum() == connected


@needs_profile
def test_version_is_that_of_velquor_profile():
    done = subprocess.run([PROFILE, "--version"], capture_output=True, text=True, check=True)
    assert done.stdout == f"velquor-profile (Velquor) {velquor.__version__}\n"
    assert velquor.__version__.split(".")[0].isdigit()


@needs_profile
@pytest.mark.parametrize("name", NETWORKS)
def test_roles_are_those_of_velquor_profile(name, tmp_path):
    out = tmp_path / "roles.tsv"
    run_profile(TEST_DATA / name, "-o", tmp_path / "census.tsv", "--node-roles", out)
    lines = out.read_text().splitlines()
    roles = velquor.node_roles(TEST_DATA / name)
    assert tuple(lines[0].split("\t")[1:]) == velquor.ROLE_NAMES
    assert [int(line.split("\t")[0]) for line in lines[1:]] == roles.nodes
    assert np.array_equal(np.array([line.split("\t")[1:] for line in lines[1:]], dtype=np.int64), roles.counts)


@pytest.mark.parametrize("name", NETWORKS[:2])
def test_significance_agrees_across_inputs_and_threads(name):
    sources, targets, G = file_network(name)
    runs = [
        velquor.significance(TEST_DATA / name, random=12, seed=5, threads=1),
        velquor.significance(G, random=12, seed=5, threads=2),
        velquor.significance((sources, targets), random=12, seed=5, threads=3),
    ]
    for other in runs[1:]:
        assert other["type"] == runs[0]["type"]
        for key in ("class", "count", "mean", "sd", "z", "p", "profile", "z_defined"):
            assert np.array_equal(other[key], runs[0][key], equal_nan=True), key
    census = velquor.census_file(TEST_DATA / name)
    assert runs[0]["count"].tolist() == [census[t] for t in runs[0]["type"]]
    different_seed = velquor.significance(TEST_DATA / name, random=12, seed=6)
    assert not np.array_equal(different_seed["mean"], runs[0]["mean"])


@needs_profile
@pytest.mark.parametrize("name, random, switches, seed", [(NETWORKS[0], 30, 10, 1), (NETWORKS[1], 8, 4.5, 99)])
def test_significance_is_that_of_velquor_profile(name, random, switches, seed):
    report = json.loads(
        run_profile(TEST_DATA / name, "-f", "json", "--random", random, "--switches", switches, "--seed", seed)
    )
    rows = {row["type"]: row for row in report["types"] if row["class"] is not None}
    ours = velquor.significance(TEST_DATA / name, random=random, switches=switches, seed=seed)
    for x, t in enumerate(ours["type"]):
        row = rows[t]
        assert ours["class"][x] == row["class"] and ours["count"][x] == row["count"]
        for key, theirs in (("mean", "mean"), ("sd", "sd"), ("p", "p"), ("z", "z"), ("profile", "sp")):
            if row[theirs] is None:
                assert np.isnan(ours[key][x]) and not ours["z_defined"][x]
            else:
                assert ours[key][x] == pytest.approx(row[theirs], rel=1e-5, abs=1e-9), (t, key)


@needs_profile
@pytest.mark.parametrize("name", NETWORKS[:2])
def test_uman_is_that_of_velquor_profile(name):
    report = json.loads(run_profile(TEST_DATA / name, "-f", "json", "--null", "uman"))
    rows = {row["type"]: row for row in report["types"]}
    ours = velquor.significance(TEST_DATA / name, null="uman")
    for x, t in enumerate(ours["type"]):
        for key, theirs in (("mean", "mean"), ("sd", "sd"), ("z", "z"), ("profile", "sp")):
            if rows[t][theirs] is None:
                assert np.isnan(ours[key][x]) and not ours["z_defined"][x]
            else:
                assert ours[key][x] == pytest.approx(rows[t][theirs], rel=1e-5, abs=1e-9), (t, key)
    assert np.isnan(ours["p"]).all()
    assert ours["covariance_types"] == [row["type"] for row in report["types"]]
    assert np.allclose(ours["covariance"], np.array(report["covariance"]), rtol=1e-15, atol=0)
    assert ours["dyads"] == tuple(report["uman"][k] for k in ("mutual", "asymmetric", "null"))


def test_significance_as_frame():
    pandas = pytest.importorskip("pandas")
    frame = velquor.significance(TEST_DATA / NETWORKS[0], random=4, as_frame=True)
    assert isinstance(frame, pandas.DataFrame) and list(frame.index[:2]) == ["021D", "021C"]


@pytest.mark.parametrize(
    "network, options, error, message",
    [
        ((np.array([0, 1]), np.array([1, 2])), {"random": -1}, ValueError, "random must be 0 or more"),
        ((np.array([0, 1]), np.array([1, 2])), {"random": 2, "switches": 0}, ValueError, "switches must be"),
        ((np.array([0, 1]), np.array([1, 2])), {"random": 2, "threads": -1}, ValueError, "threads must be"),
        ([0, 1], {"random": 2}, TypeError, "network must be a NetworkX DiGraph"),
        (nx.Graph([(0, 1)]), {"random": 2}, nx.NetworkXNotImplemented, "undirected"),
        ((np.array([0, 1]), np.array([1, 2])), {"null": "uman", "random": 2}, ValueError, "leave out random"),
        ((np.array([0, 1]), np.array([1, 2])), {"null": "exact"}, ValueError, "null must be"),
        ((np.array([0, 1]), np.array([1, 2])), {}, TypeError, "needs random=R"),
    ],
)
def test_significance_errors(network, options, error, message):
    with pytest.raises(error, match=message):
        velquor.significance(network, **options)


def test_keyboard_interrupt_stops_significance_promptly():
    rng = np.random.default_rng(1)
    sources, targets = rng.integers(0, 20000, 200000), rng.integers(0, 20000, 200000)
    timer = threading.Timer(1.5, _thread.interrupt_main)  # well after the network is built
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        velquor.significance((sources, targets), random=100000, threads=2)  # hours unless stopped
    timer.join()
    assert time.monotonic() - start < 20
    # The module is usable afterwards.
    assert velquor.census([0, 1], [1, 2])["021C"] == 1


def _profile_text(x, digits):
    return "" if math.isnan(x) else "%.*g" % (digits, x)


@needs_profile
def test_significance_depends_on_the_network_not_on_the_node_order(tmp_path):
    # One seed: DiGraphs of one network built in the file's order, in another order and with
    # its ids as strings, the file itself and velquor-profile all give the same statistics.
    path = TEST_DATA / NETWORKS[0]
    sources, targets, _ = read_links(path)
    links = list(zip(sources, targets))
    shuffled = random.Random(2).sample(links, k=len(links))
    graphs = [nx.DiGraph(links), nx.DiGraph(shuffled), nx.DiGraph((str(u), str(v)) for u, v in shuffled)]
    assert list(graphs[0]) != list(graphs[1])
    runs = [velquor.significance(x, random=20, seed=9) for x in graphs + [path]]
    for other in runs[1:]:
        for key in ("count", "mean", "sd", "z", "p", "profile", "z_defined"):
            assert np.array_equal(other[key], runs[0][key], equal_nan=True), key
    rows = {}
    for line in run_profile(path, "--random", 20, "--seed", 9).splitlines()[1:]:
        fields = line.split("\t")
        rows[fields[1]] = fields[2:]
    ours = runs[0]
    for x, t in enumerate(ours["type"]):
        z = ours["z_defined"][x]
        assert rows[t] == [
            str(ours["count"][x]),
            _profile_text(ours["mean"][x], 10),
            _profile_text(ours["sd"][x], 10),
            _profile_text(ours["z"][x], 6) if z else "",
            _profile_text(ours["p"][x], 6),
            _profile_text(ours["profile"][x], 6) if z else "",
        ], t


def test_labelled_graphs_keep_their_node_order(tmp_path):
    # Labels are numbered in the graph's order (a file's order of first appearance), so a
    # graph of labels built in the file's order is the labelled file's network.
    sources, targets, _ = read_links(TEST_DATA / NETWORKS[0])
    links = [(f"n{u}", f"n{v}") for u, v in zip(sources, targets)]
    path = tmp_path / "labels.txt"
    path.write_text("".join(f"{u}\t{v}\n" for u, v in links))
    by_file = velquor.significance(path, random=8, seed=4)
    by_graph = velquor.significance(nx.DiGraph(links), random=8, seed=4)
    for key in ("mean", "sd", "z", "p"):
        assert np.array_equal(by_file[key], by_graph[key], equal_nan=True), key
