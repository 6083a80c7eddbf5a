#!/usr/bin/env python3
"""Benchmark of the Python module velquor beside its peers, in one process.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--repeats K] [--skip-networkx] [--shared DIR] [--parts wiki-vote,power-law,big]

1. velquor.triadic_census(G) against networkx.triadic_census(G) (and igraph's
   Graph.triad_census when python3-igraph is installed) on wiki-vote from ../shared/data
   and on a generated power-law network of 10^5 links; the DiGraph's conversion is part
   of velquor's time (it happens inside the call). The censuses are checked equal first.
2. velquor.census on NumPy arrays of a generated power-law network of 10^7 links: time,
   and the peak resident memory the call adds (measured in a child process that holds
   only the arrays).

Times are medians over K runs (networkx and igraph: one run where a run takes over ten
seconds) with the spread (min .. max) of the wall time, and the processor time of the
process (all its threads) beside it, which a busy machine inflates less. Generated networks are fixed by their seed: node
weights (v + 1)^-1/(gamma - 1), gamma = 2.5, for both ends of a link, self-links dropped.
"""
import argparse
import os
import pathlib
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
    """The result and the (wall, processor) seconds of each run."""
    times = []
    for _ in range(repeats):
        start, cpu = time.perf_counter(), time.process_time()
        result = call()
        times.append((time.perf_counter() - start, time.process_time() - cpu))
        if times[-1][0] > 10:
            break
    return result, times


def show(label, times):
    wall = [w for w, _ in times]
    med = statistics.median(wall)
    cpu = statistics.median(c for _, c in times)
    spread = f"{min(wall) * 1e3:.1f} .. {max(wall) * 1e3:.1f}" if len(wall) > 1 else "1 run"
    print(f"  {label:<38} {med * 1e3:11.1f} ms wall ({spread}), {cpu * 1e3:11.1f} ms processor, {len(wall)} runs")
    return med


def digraph_part(args):
    import networkx as nx

    try:
        import igraph
    except ImportError:
        igraph = None
    networks = []
    shared = pathlib.Path(args.shared)
    if "wiki-vote" not in args.parts:
        pass
    elif (shared / "wiki-vote.txt").exists():
        G = nx.read_edgelist(shared / "wiki-vote.txt", create_using=nx.DiGraph, nodetype=int)
        networks.append(("wiki-vote", G))
    else:
        print(f"(wiki-vote skipped: {shared} is absent)")
    if "power-law" in args.parts:
        sources, targets = power_law_links(10_000, 100_000, seed=2026)
        G = nx.DiGraph()
        G.add_nodes_from(range(10_000))
        G.add_edges_from(zip(sources.tolist(), targets.tolist()))
        networks.append(("power law 10^4 nodes, 10^5 links", G))

    for name, G in networks:
        print(f"{name}: {G.number_of_nodes():,} nodes, {G.number_of_edges():,} links (NetworkX {nx.__version__})")
        ours, ours_times = timed(lambda: velquor.triadic_census(G), args.repeats)
        ours_med = show("velquor.triadic_census(G)", ours_times)
        ours_cpu = statistics.median(c for _, c in ours_times)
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
            nx_cpu = times[0][1]
            print(f"  networkx / velquor: {nx_med / ours_med:,.0f}x wall, {nx_cpu / ours_cpu:,.0f}x processor")


def status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def big_part(args):
    # Run in a child, with its high-water mark of resident memory reset (clear_refs 5) after
    # the arrays are made, so that the peak is the census's alone.
    sources, targets = power_law_links(1_000_000, 10_000_000, seed=7)
    before = status_kib("VmRSS")
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    result, times = timed(lambda: velquor.census(sources, targets, 1_000_000), args.repeats)
    peak = status_kib("VmHWM")
    print(f"power law 10^6 nodes, {len(sources):,} links as int32 NumPy arrays ({2 * sources.nbytes / 2**20:.0f} MiB)")
    show("velquor.census(sources, targets)", times)
    _, times = timed(lambda: velquor.census(sources, targets, 1_000_000, threads=1), 1)
    show("velquor.census(..., threads=1)", times)
    print(f"  peak resident memory {peak / 1024:.0f} MiB: {before / 1024:.0f} MiB before the call (interpreter, "
          f"NumPy, the arrays), {(peak - before) / 1024:.0f} MiB added by the census at its peak")
    print(f"  030T (feed-forward loops) {result['030T']:,}, 300 {result['300']:,}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--skip-networkx", action="store_true", help="leave out networkx (minutes on wiki-vote)")
    parser.add_argument("--shared", default=str(SHARED), help="folder of wiki-vote.txt (default: ../shared/data)")
    parser.add_argument("--parts", default="wiki-vote,power-law,big", help="which of wiki-vote, power-law, big to run")
    parser.add_argument("--big-only", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.big_only:
        big_part(args)
        return
    print(f"velquor {velquor.__version__}, Python {sys.version.split()[0]}, {os.cpu_count()} processors, "
          f"load average {os.getloadavg()[0]:.1f}")
    digraph_part(args)
    sys.stdout.flush()
    if "big" in args.parts:
        subprocess.run([sys.executable, __file__, "--big-only", "--repeats", str(args.repeats)], check=True)


if __name__ == "__main__":
    main()
