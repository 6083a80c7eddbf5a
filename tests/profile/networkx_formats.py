#!/usr/bin/env python3
"""velquor-profile on files NetworkX writes, against NetworkX's own triad census.

    networkx_formats.py PROFILE NETWORK.txt...

Each NETWORK.txt is a link list of integer ids. NetworkX reads it as a DiGraph, adds
three isolated nodes, and writes it with write_gml, write_pajek and write_graphml; a
Matrix Market file (pattern, and integer with an explicit zero entry that is no link) is
written here by hand. The same is done for the undirected graph of the network (GML
"directed 0", Pajek *edges, GraphML edgedefault="undirected", a symmetric matrix). Every
file, plain and gzip-compressed, must give velquor-profile's 16 type counts equal to
nx.triadic_census of the DiGraph NetworkX reads back from it (for the matrices, of the
graph they were written from). Prints one line per network and file with the seconds
NetworkX and velquor-profile took; exits 1 on a difference, 77 when NetworkX is missing
(ctest's skip status).
"""
import gzip
import os
import subprocess
import sys
import tempfile
import time

try:
    import networkx as nx
except ImportError:
    print("networkx not found: skipped")
    sys.exit(77)


def profile_census(profile, path):
    started = time.perf_counter()
    run = subprocess.run([profile, "-q", path], capture_output=True, text=True)
    seconds = time.perf_counter() - started
    if run.returncode != 0:
        raise RuntimeError(f"{path}: velquor-profile failed: {run.stderr.strip()}")
    counts = {}
    for line in run.stdout.splitlines()[1:]:
        _, kind, count = line.split("\t")
        counts[kind] = int(count)
    return counts, seconds


def write_matrix_market(graph, path, field, symmetric):
    """Writes `graph` as a coordinate matrix; rows and columns follow sorted nodes."""
    number = {v: x + 1 for x, v in enumerate(sorted(graph.nodes()))}
    entries = []
    for a, b in graph.edges():
        i, j = number[a], number[b]
        if symmetric and i < j:
            i, j = j, i  # the lower triangle
        entries.append((i, j))
    if symmetric:
        entries = sorted(set(entries))
    if field == "integer":
        entries.append((1, 1, 0))  # an explicit zero: no link
    with open(path, "w") as out:
        out.write(f"%%MatrixMarket matrix coordinate {field} {'symmetric' if symmetric else 'general'}\n")
        out.write("% written by networkx_formats.py\n")
        out.write(f"{len(number)} {len(number)} {len(entries)}\n")
        for e in entries:
            if field == "integer":
                out.write(f"{e[0]} {e[1]} {e[2] if len(e) == 3 else 2}\n")
            else:
                out.write(f"{e[0]} {e[1]}\n")


class Censuses:
    """nx.triadic_census of DiGraphs, taken once per distinct graph.

    The files of one graph read back to graphs with the same nodes and links (node names
    as text), so on large networks NetworkX's census, by far the slowest step, is taken
    once for them; every read-back graph is still compared whole with the one censused.
    """

    def __init__(self):
        self.known = []

    def __call__(self, graph):
        key = (frozenset(map(str, graph.nodes())),
               frozenset((str(a), str(b)) for a, b in graph.edges()))
        for known, census in self.known:
            if known == key:
                return census
        census = nx.triadic_census(graph)
        self.known.append((key, census))
        return census


def files_of(graph, folder, stem, census):
    """(path, expected census) for every file written from `graph`."""
    files = []
    for suffix, write, read in (
        ("gml", nx.write_gml, nx.read_gml),
        ("net", nx.write_pajek, nx.read_pajek),
        ("graphml", nx.write_graphml, nx.read_graphml),
    ):
        path = os.path.join(folder, f"{stem}.{suffix}")
        write(graph, path)
        files.append((path, lambda path=path, read=read: census(nx.DiGraph(read(path)))))
    truth = nx.DiGraph(graph)
    for field in ("pattern", "integer"):
        path = os.path.join(folder, f"{stem}-{field}.mtx")
        write_matrix_market(graph, path, field, not graph.is_directed())
        files.append((path, lambda truth=truth: census(truth)))
    return files


def check(profile, network, folder):
    directed = nx.read_edgelist(network, create_using=nx.DiGraph, nodetype=int)
    top = max(directed.nodes())
    directed.add_nodes_from(range(top + 1, top + 4))  # isolated nodes
    stem = os.path.splitext(os.path.basename(network))[0]
    ok = True
    census = Censuses()
    for graph, kind in ((directed, "directed"), (nx.Graph(directed), "undirected")):
        for path, expected in files_of(graph, folder, f"{stem}-{kind}", census):
            started = time.perf_counter()
            want = dict(expected())
            nx_seconds = time.perf_counter() - started
            packed = path + ".gz"
            with open(path, "rb") as plain, gzip.open(packed, "wb") as out:
                out.write(plain.read())
            for candidate in (path, packed):
                got, seconds = profile_census(profile, candidate)
                same = got == want
                ok = ok and same
                print(f"{'same' if same else 'DIFFERENT'}\t{os.path.basename(candidate)}\t"
                      f"networkx {nx_seconds:.3f} s\tvelquor-profile {seconds:.3f} s", flush=True)
                if not same:
                    print(f"  networkx {want}\n  velquor  {got}")
            os.remove(packed)
    return ok


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    profile = argv[1]
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for network in argv[2:]:
            ok = check(profile, network, folder) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
