#!/usr/bin/env python3
"""The atlas of the 4-node classes (docs/quad-classes.svg) against the class and position
tables: for every class drawn, the links read off the drawing's geometry (each line's ends
at the nearest node circles, its arrow heads, the letters drawn on the circles) give the
representative printed under it and velquor's representative of that class; the printed
igraph number is velquor's; the nodes sharing a colour are the printed positions, which are
velquor-profile's position names of the class.

    check_atlas.py ATLAS.svg VELQUOR_QUAD_COUNTS VELQUOR_PROFILE NETWORK_FILE

Exit status 0 when every class agrees, 1 otherwise. Standard library only."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
PAIRS = [(i, j) for i in range(4) for j in range(4) if i != j]


def nearest(circles, x, y):
    return min(circles, key=lambda c: (c[0] - x) ** 2 + (c[1] - y) ** 2)[2]


def read_atlas(path):
    classes = {}
    for group in ET.parse(path).getroot().iter(SVG + "g"):
        if group.get("class") != "quad":
            continue
        number = int(group.get("id").split("-")[1])
        letters = {}
        for t in group.iter(SVG + "text"):
            if t.get("class") == "node":
                letters[(round(float(t.get("x")), 1), round(float(t.get("y")) - 3.5, 1))] = t.text
        circles, fills = [], {}
        for c in group.iter(SVG + "circle"):
            x, y = float(c.get("cx")), float(c.get("cy"))
            letter = letters[(round(x, 1), round(y, 1))]
            circles.append((x, y, letter))
            fills.setdefault(c.get("fill"), []).append(letter)
        links = set()
        for line in group.iter(SVG + "line"):
            start = nearest(circles, float(line.get("x1")), float(line.get("y1")))
            end = nearest(circles, float(line.get("x2")), float(line.get("y2")))
            links.add((start, end))
            if line.get("marker-start"):
                links.add((end, start))
        texts = {t.get("class"): t.text for t in group.iter(SVG + "text") if t.get("class") != "node"}
        code = "".join("1" if ("abcd"[i], "abcd"[j]) in links else "0" for i, j in PAIRS)
        groups = sorted("".join(sorted(g)) for g in fills.values())
        classes[number] = (code, texts, groups)
    return classes


def main():
    atlas, counter, profile, network = sys.argv[1:5]
    rows = [line.split("\t") for line in
            subprocess.run([counter, network], check=True, capture_output=True, text=True).stdout.splitlines()]
    with tempfile.TemporaryDirectory() as work:
        roles = os.path.join(work, "roles.tsv")
        subprocess.run([profile, "-q", "--size", "4", "--node-roles", roles, "-o", os.path.join(work, "census.tsv"),
                        network], check=True)
        with open(roles) as f:
            header = [line for line in f if not line.startswith("#")][0].rstrip("\n").split("\t")[1:]
    positions = {}
    for name in header:
        number, _, nodes = name.split(":")
        positions.setdefault(int(number), []).append(nodes)
    drawn = read_atlas(atlas)
    wrong = []
    if sorted(drawn) != list(range(1, 219)):
        wrong.append("the atlas does not draw each of the classes 1 .. 218 once")
    for number, representative, _, isoclass in rows:
        number = int(number)
        if number not in drawn:
            continue
        code, texts, groups = drawn[number]
        if code != representative or texts.get("code") != representative:
            wrong.append(f"class {number}: drawn {code}, printed {texts.get('code')}, velquor's {representative}")
        if texts.get("number") != f"{number} (igraph {isoclass})":
            wrong.append(f"class {number}: labelled {texts.get('number')!r}, igraph's number {isoclass}")
        if number in positions:
            printed = texts.get("positions", "").split(" / ")
            if printed != positions[number] or sorted(printed) != groups:
                wrong.append(f"class {number}: positions printed {printed}, coloured {groups}, "
                             f"named {positions[number]}")
        elif "positions" in texts:
            wrong.append(f"class {number}: positions printed for a disconnected class")
    for line in wrong:
        print(line)
    print(f"{len(drawn)} classes checked, {len(wrong)} wrong")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
