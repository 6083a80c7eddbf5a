#!/usr/bin/env python3
"""igraph's isoclass number (Graph.isoclass of a directed graph on four nodes, the
numbering of motifs_randesu(size=4)) of each of Velquor's 218 4-node classes.

    igraph_isoclass.py VELQUOR_QUAD_COUNTS NETWORK_FILE
        prints the C++ initialiser of the table (class number order), for core/quad_classes.cpp
    igraph_isoclass.py --check VELQUOR_QUAD_COUNTS NETWORK_FILE
        exit status 0 when core/quad_classes.cpp's table (velquor_quad_counts's fourth
        column) equals igraph's; 1 otherwise; 77 (a skipped test) when python3-igraph cannot
        be imported

Velquor's classes are read from velquor_quad_counts (number, representative, count, isoclass)
on any network; a representative is 12 characters over the ordered pairs (0,1) (0,2) (0,3)
(1,0) ... (3,2)."""
import subprocess
import sys

try:
    import igraph
except ImportError:
    print("python3-igraph is not importable: skipped")
    sys.exit(77)

PAIRS = [(i, j) for i in range(4) for j in range(4) if i != j]


def isoclass_of(representative):
    edges = [pair for pair, bit in zip(PAIRS, representative) if bit == "1"]
    return igraph.Graph(n=4, edges=edges, directed=True).isoclass()


def main():
    check = sys.argv[1] == "--check"
    counter, network = sys.argv[-2], sys.argv[-1]
    rows = [line.split("\t") for line in subprocess.run([counter, network], check=True, capture_output=True,
                                                         text=True).stdout.splitlines()]
    expected = [isoclass_of(row[1]) for row in rows]
    if len(rows) != 218 or sorted(expected) != list(range(218)):
        print("velquor's 218 classes do not map one to one onto igraph's")
        return 1
    if not check:
        for start in range(0, 218, 16):
            print("    " + ", ".join(str(x) for x in expected[start:start + 16]) + ",")
        return 0
    wrong = [(row[0], row[3] if len(row) > 3 else "none", want) for row, want in zip(rows, expected)
             if len(row) < 4 or int(row[3]) != want]
    for number, got, want in wrong:
        print(f"class {number}: isoclass {got}, igraph says {want}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
