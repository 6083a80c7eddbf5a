#!/usr/bin/env python3
"""The 199 connected 4-node class counts of velquor_quad_counts against igraph's size-4
motif counts (Graph.motifs_randesu, exact), on link-list files and generated power-law
networks.

    igraph_compare.py VELQUOR_QUAD_COUNTS FILE_OR_powerlaw:NODES:LINKS:SEED ...

igraph's classes are matched to ours by canonical form: the smallest 12-bit string over
the ordered pairs (0,1) (0,2) (0,3) (1,0) ... (3,2) of all relabellings of
Graph.Isoclass(4, k, directed=True). Exit status 0 when all agree, 1 otherwise, 77 (a
skipped test) when python3-igraph cannot be imported."""
import itertools
import math
import os
import subprocess
import sys
import tempfile
import time

try:
    import igraph
except ImportError:
    print("python3-igraph is not importable: skipped")
    sys.exit(77)

PAIRS = [(i, j) for i in range(4) for j in range(4) if i != j]


def canonical(edges):
    best = None
    for p in itertools.permutations(range(4)):
        moved = {(p[i], p[j]) for i, j in edges}
        s = "".join("1" if pair in moved else "0" for pair in PAIRS)
        best = s if best is None or s < best else best
    return best


def read_links(path):
    links = set()
    with open(path) as f:
        for line in f:
            fields = line.split("\t")
            if len(fields) < 2:
                continue
            try:
                a, b = int(fields[0]), int(fields[1])
            except ValueError:
                continue
            if a >= 0 and b >= 0 and a != b:
                links.add((a, b))
    return links


def main():
    counter, targets = sys.argv[1], sys.argv[2:]
    form_of_igraph = [canonical(igraph.Graph.Isoclass(4, k, directed=True).get_edgelist()) for k in range(218)]
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for target in targets:
            path = target
            if target.startswith("powerlaw:"):
                _, nodes, links, seed = target.split(":")
                path = os.path.join(work, "powerlaw-%s-%s.txt" % (links, seed))
                subprocess.run([counter, "--powerlaw", nodes, links, seed, path], check=True)
            started = time.monotonic()
            ours = {}
            for line in subprocess.run([counter, path], check=True, capture_output=True, text=True).stdout.splitlines():
                number, form, count = line.split("\t")[:3]
                ours[form] = (int(number), int(count))
            ours_seconds = time.monotonic() - started
            links = read_links(path)
            n = 1 + max(max(a, b) for a, b in links)
            graph = igraph.Graph(n=n, edges=sorted(links), directed=True)
            started = time.monotonic()
            motifs = graph.motifs_randesu(size=4)
            igraph_seconds = time.monotonic() - started
            agree = 0
            for k, count in enumerate(motifs):
                if isinstance(count, float) and math.isnan(count):
                    continue
                number, mine = ours[form_of_igraph[k]]
                if mine != int(count):
                    print("%s: class %d (igraph %d): %d, igraph %d" % (target, number, k, mine, int(count)))
                    failed = True
                else:
                    agree += 1
            print("%s: %d nodes, %d links: %d connected classes agree; velquor_quad_counts %.2f s, igraph %.2f s"
                  % (target, n, len(links), agree, ours_seconds, igraph_seconds))
            if agree != 199:
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
