#!/usr/bin/env python3
"""nx.triadic_census(G, backend="velquor") against NetworkX's own nx.triadic_census(G),
alternating in one process, on link-list files (NetworkX >= 3.2, velquor importable with
its entry points: installed by pip, or PYTHONPATH=build/python).

    networkx_backend.py [--rounds K] [--velquor-runs M] FILE...

Each round runs NetworkX once and the backend M times (default 5) on the same DiGraph
(nodes added in increasing id order, then the file's links); the censuses are checked
equal in every round. Prints per file the median wall times (and spreads) of both, the
ratio of the medians, and the calls dispatched to the backend. The backend's time
includes the conversion NetworkX does (the graph is handed over by reference) and the
read of the DiGraph's adjacency.
"""
import argparse
import statistics
import sys
import time

import networkx as nx

from velquor import networkx_backend


def digraph(path):
    links = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2 and not line.startswith(("#", "%")):
                links.append((int(fields[0]), int(fields[1])))
    G = nx.DiGraph()
    G.add_nodes_from(sorted({v for link in links for v in link}))
    G.add_edges_from(links)
    return G


def wall(call):
    start = time.perf_counter()
    result = call()
    return result, time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--velquor-runs", type=int, default=5)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    print(f"NetworkX {nx.__version__}; {args.rounds} rounds, velquor {args.velquor_runs} runs a round")
    print("| file | nodes | links | networkx s (median, spread) | velquor backend ms (median, spread) | ratio |")
    print("| --- | --- | --- | --- | --- | --- |")
    for path in args.files:
        G = digraph(path)
        theirs, ours = [], []
        for _ in range(args.rounds):
            expected, seconds = wall(lambda: nx.triadic_census(G, backend="networkx"))
            theirs.append(seconds)
            for _ in range(args.velquor_runs):
                got, seconds = wall(lambda: nx.triadic_census(G, backend="velquor"))
                ours.append(seconds)
                if got != expected:
                    sys.exit(f"{path}: the censuses differ")
        a, b = statistics.median(theirs), statistics.median(ours)
        print(f"| {path} | {len(G)} | {G.number_of_edges()} | {a:.2f} ({min(theirs):.2f} .. {max(theirs):.2f}) | "
              f"{b * 1e3:.1f} ({min(ours) * 1e3:.1f} .. {max(ours) * 1e3:.1f}) | {a / b:,.0f} |")
    print("calls dispatched to velquor:", dict(networkx_backend.calls))


if __name__ == "__main__":
    main()
