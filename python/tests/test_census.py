# velquor.census, the entry point for link columns: every way of handing over the same
# links gives the same census (and the one triadic_census gives), exact counts beyond
# 64 bits, the table of bad inputs and their exceptions, counting from several Python
# threads at once, and no memory kept across calls.
import array
import math
import os
import subprocess
import sys
import threading

import pytest

import velquor

from conftest import TEST_DATA, digraph_of, read_links

np = pytest.importorskip("numpy")

# A small network with every pair state: single links, a mutual pair, a repeated link,
# a self-link, and nodes 6 and 7 that no link names (num_nodes 8).
SOURCES = [0, 1, 2, 2, 3, 0, 4, 5, 5]
TARGETS = [1, 2, 0, 3, 2, 1, 4, 0, 3]
NODES = 8


def expected_small():
    nx = pytest.importorskip("networkx")
    G = nx.DiGraph()
    G.add_nodes_from(range(NODES))
    G.add_edges_from(zip(SOURCES, TARGETS))
    return nx.triadic_census(G)


def non_native(values):
    a = np.array(values, dtype=np.int32)
    return a.astype(a.dtype.newbyteorder())  # same numbers, the other byte order


COLUMN_FORMS = [
    pytest.param(list, id="list"),
    pytest.param(tuple, id="tuple"),
    pytest.param(lambda v: array.array("q", v), id="array.array"),
    pytest.param(lambda v: memoryview(array.array("H", v)), id="memoryview"),
    pytest.param(lambda v: (x for x in v), id="generator"),
    pytest.param(lambda v: [np.int16(x) for x in v], id="numpy-scalars"),
    pytest.param(lambda v: np.array(v, dtype=object), id="numpy-object"),
    pytest.param(non_native, id="numpy-other-byte-order"),
    pytest.param(lambda v: np.repeat(np.array(v, dtype=np.int64), 3)[::3], id="numpy-strided"),
    pytest.param(lambda v: np.array([v, v]).T[:, 1], id="numpy-column-of-2d"),
] + [
    pytest.param(lambda v, d=d: np.array(v, dtype=d), id=f"numpy-{np.dtype(d).name}")
    for d in (np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64, np.intp, np.longlong)
]


@pytest.mark.parametrize("form", COLUMN_FORMS)
def test_every_column_form_gives_the_same_census(form):
    got = velquor.census(form(SOURCES), form(TARGETS), NODES)
    assert list(got) == list(velquor.TRIAD_TYPES)
    assert got == expected_small()


def test_mixed_forms_and_default_node_count():
    expected = velquor.census(SOURCES, TARGETS, max(SOURCES + TARGETS) + 1)
    assert velquor.census(np.array(SOURCES, dtype=np.uint8), list(TARGETS)) == expected
    empty = velquor.census([], [])
    assert empty == dict.fromkeys(velquor.TRIAD_TYPES, 0)


@pytest.mark.parametrize("name", ["ecoli-transcription.txt", "celegans-neural.txt", "florida-bay-wet.txt"])
def test_arrays_agree_with_digraphs(name):
    sources, targets, n = read_links(TEST_DATA / name)
    by_arrays = velquor.census(np.array(sources), np.array(targets), n)
    assert by_arrays == velquor.triadic_census(digraph_of(TEST_DATA / name))
    assert by_arrays == velquor.census(sources, targets, n, threads=1)


def test_counts_beyond_64_bits_are_exact():
    # One mutual pair and one single link among 2^31 - 1 nodes: C(n, 3) is about 1.5e27.
    n = 2**31 - 1
    got = velquor.census([0, 1, 5], [1, 0, 6], n)
    assert got["102"] == n - 2 and got["012"] == n - 2
    assert got["003"] == math.comb(n, 3) - 2 * (n - 2)
    assert sum(got.values()) == math.comb(n, 3)


BIG = 2**40
BAD_INPUTS = [
    # sources, targets, num_nodes, exception, message
    ([0, 1], [1], None, ValueError, r"sources and targets differ in length: 2 and 1"),
    ([0, -1], [1, 2], None, ValueError, r"sources\[1\] = -1 is negative"),
    ([0, 1, 2], [1, 2, -5], None, ValueError, r"targets\[2\] = -5 is negative"),
    ([0, 1, 9], [1, 9, 2], 5, ValueError, r"targets\[1\] = 9 is not below num_nodes = 5"),
    ([0, 9], [9, 1], 5, ValueError, r"targets\[0\] = 9 is not below num_nodes = 5"),
    ([3, 1], [1, 2], 3, ValueError, r"sources\[0\] = 3 is not below num_nodes = 3"),
    ([0, BIG], [1, 2], None, ValueError, r"sources\[1\] = 1099511627776 is above the largest node id 2147483646"),
    ([0, 2**64], [1, 2], None, ValueError, r"sources\[1\] = 18446744073709551616 is above the largest node id"),
    (np.array([0, 2**63], dtype=np.uint64), [1, 2], None, ValueError, r"sources\[1\] = 9223372036854775808 is above"),
    (np.array([0, 1, 2, -1], dtype=np.int8), np.array([1, 2, 3, 0]), None, ValueError, r"sources\[3\] = -1 is negative"),
    ([0, 1.5], [1, 2], None, TypeError, r"sources\[1\] must be an integer, not float"),
    ([0, 1], [1, "2"], None, TypeError, r"targets\[1\] must be an integer, not str"),
    (np.array([0.0, 1.0]), np.array([1, 2]), None, TypeError, r"sources\[0\] must be an integer"),
    (np.zeros((2, 2), dtype=np.int64), [0, 1], None, ValueError, r"sources must be one-dimensional, not 2-dimensional"),
    (5, [0], None, TypeError, r"sources must be a sequence or array of integers, not int"),
    ([0], [1], -1, ValueError, r"num_nodes must be in 0 .. 2147483647, not -1"),
    ([0], [1], 2**31, ValueError, r"num_nodes must be in 0 .. 2147483647, not 2147483648"),
]


@pytest.mark.parametrize("sources, targets, num_nodes, error, message", BAD_INPUTS)
def test_bad_inputs_raise(sources, targets, num_nodes, error, message):
    with pytest.raises(error, match=message):
        velquor.census(sources, targets, num_nodes)


def test_negative_threads_is_a_value_error():
    with pytest.raises(ValueError, match="threads must be 0"):
        velquor.census([0], [1], threads=-2)


def test_python_threads_count_at_once():
    # The count runs without the interpreter's lock: threads that count together must
    # each get their own network's census.
    rng = np.random.default_rng(7)
    networks = [(rng.integers(0, 3000, 40000), rng.integers(0, 3000, 40000)) for _ in range(4)]
    expected = [velquor.census(s, t, 3000, threads=1) for s, t in networks]
    results = [None] * len(networks)

    def count(x):
        results[x] = velquor.census(*networks[x], 3000, threads=2)

    workers = [threading.Thread(target=count, args=(x,)) for x in range(len(networks))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    assert results == expected


def resident_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGESIZE") // 1024


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc/self/statm")
def test_many_calls_keep_memory_flat():
    nx = pytest.importorskip("networkx")
    G = nx.gnp_random_graph(30, 0.2, seed=3, directed=True)
    sources = np.array(SOURCES * 20)
    targets = np.array(TARGETS * 20)

    def calls(k):
        for _ in range(k):
            velquor.census(sources, targets, 100)
            velquor.census(SOURCES, TARGETS, NODES)
            velquor.triadic_census(G, [0, 1, 2])
            try:
                velquor.census(SOURCES, [0, -1] + TARGETS[2:], NODES)
            except ValueError:
                pass

    calls(1000)  # warm up allocator pools and caches
    before = resident_kib()
    calls(10000)
    grown_kib = resident_kib() - before
    assert grown_kib < 1024, f"resident memory grew by {grown_kib} KiB over 10,000 rounds of calls"


def test_census_dicts_list_the_types_in_class_order(tmp_path):
    # 003, 012, 102, then classes 1 .. 13 as the README's class table numbers them.
    assert velquor.CLASS_TYPES == (
        "021D", "021C", "111U", "021U", "030T", "120U", "111D", "201", "030C", "120C", "120D", "210", "300"
    )
    assert velquor.TRIAD_TYPES == ("003", "012", "102") + velquor.CLASS_TYPES
    assert velquor.TRIAD_CLASSES == (None, None, None) + tuple(range(1, 14))
    path = tmp_path / "net.txt"
    path.write_text("".join(f"{u}\t{v}\n" for u, v in zip(SOURCES, TARGETS)))
    for got in (velquor.census(SOURCES, TARGETS, NODES), velquor.census_file(path)):
        assert list(got) == list(velquor.TRIAD_TYPES)
    assert velquor.census(SOURCES, TARGETS, NODES) == expected_small()


def test_importable_and_counting_without_networkx():
    # NetworkX, NumPy and igraph are optional: a missing one must not stop the import.
    probe = (
        "import sys; sys.modules.update(networkx=None, numpy=None, igraph=None); import velquor;"
        "print(velquor.census([0, 1, 2], [1, 2, 0])['030C'])"
    )
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True)
    assert done.returncode == 0 and done.stdout == "1\n", done.stderr
