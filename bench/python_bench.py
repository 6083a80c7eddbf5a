#!/usr/bin/env python3
"""Benchmark of the Python module velquor beside its peers, in one process.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--repeats K] [--skip-networkx]

1. velquor.triadic_census(G) against networkx.triadic_census(G) (and igraph's
   Graph.triad_census when python3-igraph is installed) on wiki-vote from ../shared/data
   and on a generated power-law network of 10^5 links; the DiGraph's conversion is part
   of velquor's time (it happens inside the call). The censuses are checked equal first.
2. velquor.census on NumPy arrays of a generated power-law network of 10^7 links: time,
   and the peak resident memory the call adds (measured in a child process that holds
   only the arrays).

Times are medians over K runs (networkx and igraph: one run where a run takes over ten
seconds) with the spread (min .. max). Generated networks are fixed by their seed: node
weights (v + 1)^-1/(gamma - 1), gamma = 2.5, for both ends of a link, self-links dropped.
"""
import argparse
import os
import pathlib
import resource
import statistics
import subprocess
import sys
import time

import numpy as np

import velquor

SHARED = pathlib.Path(__file__).resolve().parents[1].parent / "shared" / "data"


def power_law_links(nodes, links, seed, gamma=2.5):
    rng = np.random.default_rng(seed)
    weights = (np.arange(nodes, dtype=np.float64) + 1.0) ** (-1.0 / (gamma - 1.0))
    weights /= weights.sum()
    sources = rng.choice(nodes, size=links, p=weights).astype(np.int32)
    targets = rng.permutation(nodes).astype(np.int32)[rng.choice(nodes, size=links, p=weights)]
    keep = sources != targets
    return sources[keep], targets[keep]


def timed(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
        if times[-1] > 10:
            break
    return result, times


def show(label, times):
    med = statistics.median(times)
    spread = f"{min(times) * 1e3:.1f} .. {max(times) * 1e3:.1f} ms" if len(times) > 1 else "1 run"
    print(f"  {label:<34} {med * 1e3:12.1f} ms  ({spread}, {len(times)} runs)")
    return med


def digraph_part(args):
    import networkx as nx

    try:
        import igraph
    except ImportError:
        igraph = None
    networks = []
    if (SHARED / "wiki-vote.txt").exists():
        G = nx.read_edgelist(SHARED / "wiki-vote.txt", create_using=nx.DiGraph, nodetype=int)
        networks.append(("wiki-vote", G))
    else:
        print(f"(wiki-vote skipped: {SHARED} is absent)")
    sources, targets = power_law_links(10_000, 100_000, seed=2026)
    G = nx.DiGraph()
    G.add_nodes_from(range(10_000))
    G.add_edges_from(zip(sources.tolist(), targets.tolist()))
    networks.append(("power law 10^4 nodes, 10^5 links", G))

    for name, G in networks:
        print(f"{name}: {G.number_of_nodes():,} nodes, {G.number_of_edges():,} links (NetworkX {nx.__version__})")
        ours, ours_times = timed(lambda: velquor.triadic_census(G), args.repeats)
        ours_med = show("velquor.triadic_census(G)", ours_times)
        alone, alone_times = timed(lambda: velquor.triadic_census(G, threads=1), args.repeats)
        show("velquor.triadic_census(G, threads=1)", alone_times)
        assert alone == ours
        if igraph is not None:
            index = {v: i for i, v in enumerate(G)}
            g = igraph.Graph(n=len(G), edges=[(index[u], index[v]) for u, v in G.edges()], directed=True)
            theirs, times = timed(lambda: g.triad_census(), min(args.repeats, 3))
            show("igraph Graph.triad_census()", times)
            assert list(theirs) == [ours[t] for t in velquor.TRIAD_TYPES], "igraph disagrees"
        if not args.skip_networkx:
            theirs, times = timed(lambda: nx.triadic_census(G), 1)
            nx_med = show("networkx.triadic_census(G)", times)
            assert theirs == ours, "NetworkX disagrees"
            print(f"  networkx / velquor: {nx_med / ours_med:,.0f}x")


def big_part(args):
    # Run in a child so that its peak memory is this phase's alone.
    sources, targets = power_law_links(1_000_000, 10_000_000, seed=7)
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    result, times = timed(lambda: velquor.census(sources, targets, 1_000_000), args.repeats)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"power law 10^6 nodes, {len(sources):,} links as int32 NumPy arrays ({2 * sources.nbytes / 2**20:.0f} MiB)")
    show("velquor.census(sources, targets)", times)
    _, times = timed(lambda: velquor.census(sources, targets, 1_000_000, threads=1), 1)
    show("velquor.census(..., threads=1)", times)
    print(f"  peak resident memory: {peak / 1024:.0f} MiB, of which the census added {(peak - before) / 1024:.0f} MiB")
    print(f"  030T (feed-forward loops) {result['030T']:,}, 300 {result['300']:,}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--skip-networkx", action="store_true", help="leave out networkx (minutes on wiki-vote)")
    parser.add_argument("--big-only", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.big_only:
        big_part(args)
        return
    print(f"velquor {velquor.__version__}, Python {sys.version.split()[0]}, {os.cpu_count()} processors")
    digraph_part(args)
    sys.stdout.flush()
    subprocess.run([sys.executable, __file__, "--big-only", "--repeats", str(args.repeats)], check=True)


if __name__ == "__main__":
    main()
