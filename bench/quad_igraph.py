#!/usr/bin/env python3
"""Times igraph's size-4 motif count (Graph.motifs_randesu, exact) on a link-list file and
checks its 199 connected counts against velquor_quad_counts, which is timed on the same
file in the same run.

    quad_igraph.py VELQUOR_QUAD_COUNTS FILE

Prints one table row: file, igraph seconds, velquor seconds (read and count, one
thread), the ratio and whether the counts agree. Exit status 0 when they agree."""
import itertools
import subprocess
import sys
import time

import igraph

PAIRS = [(i, j) for i in range(4) for j in range(4) if i != j]


def canonical(edges):
    best = None
    for p in itertools.permutations(range(4)):
        moved = {(p[i], p[j]) for i, j in edges}
        s = "".join("1" if pair in moved else "0" for pair in PAIRS)
        best = s if best is None or s < best else best
    return best


def main():
    counter, path = sys.argv[1], sys.argv[2]
    links = set()
    with open(path) as f:
        for line in f:
            a, b = line.split("\t")[:2]
            if int(a) != int(b):
                links.add((int(a), int(b)))
    n = 1 + max(max(a, b) for a, b in links)
    graph = igraph.Graph(n=n, edges=sorted(links), directed=True)
    started = time.monotonic()
    motifs = graph.motifs_randesu(size=4)
    igraph_seconds = time.monotonic() - started
    started = time.monotonic()
    out = subprocess.run([counter, path, "1"], check=True, capture_output=True, text=True).stdout
    ours_seconds = time.monotonic() - started
    ours = {form: int(count) for _, form, count in (line.split("\t") for line in out.splitlines())}
    forms = [canonical(igraph.Graph.Isoclass(4, k, directed=True).get_edgelist()) for k in range(218)]
    agree = all(ours[forms[k]] == int(c) for k, c in enumerate(motifs) if c == c)
    print("| %s | %d / %d | %.1f s | %.3f s | %.0f | %s |"
          % (path, n, len(links), igraph_seconds, ours_seconds, igraph_seconds / ours_seconds,
             "yes" if agree else "NO"))
    return 0 if agree else 1


if __name__ == "__main__":
    sys.exit(main())
