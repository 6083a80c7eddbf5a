#!/usr/bin/env python3
"""nx.triadic_census(G, backend="velquor") against NetworkX's own nx.triadic_census(G),
alternating in one process, on link-list files (NetworkX >= 3.2, velquor importable with
its entry points: installed by pip, or PYTHONPATH=build/python).

    networkx_backend.py [--rounds K] [--velquor-runs M] FILE...

Each round runs NetworkX once and the backend M times (default 5) on the same DiGraph
(nodes added in increasing id order, then the file's links); the censuses are checked
equal in every round. Prints per file the median wall and processor times (the process's,
all threads; steadier on a shared machine, where the backend's threads wait for
processors) with the spread of the wall times, the ratios of the medians, and the calls
dispatched to the backend. The backend's time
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


def timed(call):
    """The result and (wall, processor) seconds of one call."""
    start, cpu = time.perf_counter(), time.process_time()
    result = call()
    return result, (time.perf_counter() - start, time.process_time() - cpu)


def summary(times, scale, unit):
    wall = [w for w, _ in times]
    cpu = statistics.median(c for _, c in times)
    return (f"{statistics.median(wall) * scale:.4g} {unit} ({min(wall) * scale:.4g} .. {max(wall) * scale:.4g}), "
            f"processor {cpu * scale:.4g} {unit}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--velquor-runs", type=int, default=5)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    print(f"NetworkX {nx.__version__}; {args.rounds} rounds, velquor {args.velquor_runs} runs a round")
    print("| file | nodes | links | networkx wall (spread), processor | velquor backend wall (spread), processor | "
          "ratio wall | ratio processor |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    for path in args.files:
        G = digraph(path)
        theirs, ours = [], []
        for _ in range(args.rounds):
            expected, seconds = timed(lambda: nx.triadic_census(G, backend="networkx"))
            theirs.append(seconds)
            for _ in range(args.velquor_runs):
                got, seconds = timed(lambda: nx.triadic_census(G, backend="velquor"))
                ours.append(seconds)
                if got != expected:
                    sys.exit(f"{path}: the censuses differ")
        ratios = [statistics.median(t[k] for t in theirs) / statistics.median(t[k] for t in ours) for k in (0, 1)]
        print(f"| {path} | {len(G)} | {G.number_of_edges()} | {summary(theirs, 1, 's')} | {summary(ours, 1e3, 'ms')} | "
              f"{ratios[0]:,.0f} | {ratios[1]:,.0f} |")
    print("calls dispatched to velquor:", dict(networkx_backend.calls))


if __name__ == "__main__":
    main()
