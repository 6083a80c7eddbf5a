#!/usr/bin/env python3
"""The layer check: every folder of the production code is a layer, and a layer includes
only the layers below it.

Reads every `#include "..."` of the C and C++ files outside tests/ and bench/ (and build
folders), builds the graph of which folder includes which, prints it, and fails (status 1)
when the graph has a cycle, when core/ includes any other folder, or when an include
follows no allowed arrow:

    core <- input <- app          core <- random
    {core, input, random} <- profile <- mpi
    {core, input, random} <- python

A layer may include what the layers it stands on include (mpi includes core/). An include
resolves by its first path component ("core/census.h" is core/), else beside the
including file ("census.h" inside core/ is core/); a header configured by CMake from
cmake/*.h.in (velquor_version.h) belongs to no layer. An include that resolves to
nothing fails too, so a folder the check does not know cannot slip past it.

Run by ctest (label layers); standard library only: python3 tests/layers/check_layers.py
[ROOT], ROOT defaulting to the project folder this script sits in.
"""

import os
import re
import sys
from pathlib import Path

# The arrows a layer may follow; each layer may also follow its targets' arrows.
DIRECT = {
    "core": set(),
    "input": {"core"},
    "random": {"core"},
    "app": {"core", "input"},
    "profile": {"core", "input", "random"},
    "mpi": {"profile"},
    "python": {"core", "input", "random"},
}
NOT_PRODUCTION = {"tests", "bench", "docs", "examples", "man", "cmake"}
SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed_arrows():
    """The closure of DIRECT: every layer a layer stands on, directly or not."""
    closure = {}

    def below(layer, seen=()):
        if layer in closure:
            return closure[layer]
        found = set()
        for target in DIRECT[layer]:
            if target not in seen:
                found |= {target} | below(target, seen + (layer,))
        closure[layer] = found
        return found

    for layer in DIRECT:
        below(layer)
    return closure


def production_files(root):
    for folder in sorted(p for p in root.iterdir() if p.is_dir()):
        name = folder.name
        if name in NOT_PRODUCTION or name.startswith(".") or name.startswith("build"):
            continue
        for dirpath, dirnames, filenames in os.walk(folder):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for f in sorted(filenames):
                path = Path(dirpath) / f
                if path.suffix in SOURCE_SUFFIXES:
                    yield name, path


def configured_headers(root):
    cmake = root / "cmake"
    return {p.name[: -len(".in")] for p in cmake.glob("*.h.in")} if cmake.is_dir() else set()


def folder_graph(root):
    """The graph {folder: {included folder: [file:line, ...]}} and the unresolved includes."""
    generated = configured_headers(root)
    graph, unresolved = {}, []
    for folder, path in production_files(root):
        graph.setdefault(folder, {})
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            first = included.split("/", 1)[0]
            where = f"{path.relative_to(root)}:{number}"
            if "/" in included and (root / first).is_dir() and (root / included).is_file():
                target = first
            elif (path.parent / included).is_file():
                target = folder
            elif included in generated:
                continue
            else:
                unresolved.append(f'{where}: #include "{included}" is no file of the tree')
                continue
            if target != folder:
                graph[folder].setdefault(target, []).append(where)
    return graph, unresolved


def cycles(graph):
    """Each cycle of the folder graph once, as a list of folders."""
    found, state = [], {}

    def visit(node, path):
        state[node] = "open"
        for target in sorted(graph.get(node, {})):
            if state.get(target) == "open":
                cycle = path[path.index(target):] + [target]
                found.append(cycle)
            elif target not in state:
                visit(target, path + [target])
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    return found


def check(root):
    graph, problems = folder_graph(root)
    allowed = allowed_arrows()
    print("folder graph (a folder -> the folders it includes):")
    width = max((len(f) for f in graph), default=0)
    for folder in sorted(graph):
        targets = ", ".join(sorted(graph[folder])) or "(nothing)"
        print(f"  {folder:<{width}} -> {targets}")
    for cycle in cycles(graph):
        problems.append("cycle: " + " -> ".join(cycle))
    for folder in sorted(graph):
        for target, places in sorted(graph[folder].items()):
            if folder == "core":
                problems.append(f"core includes {target}/ (core includes nothing else): {places[0]}")
            elif folder not in allowed:
                problems.append(f"{folder}/ is no layer of the check (add it to DIRECT): {places[0]}")
            elif target not in allowed[folder]:
                problems.append(f"{folder}/ may not include {target}/: " + ", ".join(places[:3]))
    for problem in problems:
        print("LAYER ERROR " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    here = Path(__file__).resolve().parent.parent.parent
    sys.exit(check(Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else here))
