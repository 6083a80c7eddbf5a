#!/usr/bin/env python3
"""Tests of the layer check (check_layers.py) on small trees of its own: what it lets
pass (arrows down the layers, siblings by file name, configured headers, tests/ and
bench/ including anything) and what it refuses (core including another folder, a cycle,
an arrow across the layers, a folder it does not know, an include of no file).
Standard library only; run by ctest beside the check itself."""

import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# The files every tree starts from: each layer includes a header of the layer below.
BASE = {
    "core/census.h": "#pragma once\n",
    "core/engine.cpp": '#include "census.h"\n',
    "input/readers.h": '#include "core/census.h"\n',
    "app/run.cpp": '#include "input/readers.h"\n#include "core/census.h"\n#include "velquor_version.h"\n',
    "random/null_model.h": '#include "core/census.h"\n',
    "profile/run.cpp": '#include "random/null_model.h"\n#include "input/readers.h"\n',
    "mpi/main.cpp": '#include "profile/run.h"\n#include "core/census.h"\n',
    "profile/run.h": "#pragma once\n",
    "python/src/module.cpp": '#include "network.h"\n#include "input/readers.h"\n',
    "python/src/network.h": '#include "core/census.h"\n',
    "tests/any_test.cpp": '#include "app/run.h"\n#include "mpi/main.h"\n',
    "bench/bench.cpp": '#include "profile/run.h"\n',
    "cmake/velquor_version.h.in": "#pragma once\n",
}


def run_check(extra):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in {**BASE, **extra}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layers.check(root)
        return status, out.getvalue()


class LayerCheck(unittest.TestCase):
    def test_layered_tree_passes_and_its_graph_is_printed(self):
        status, out = run_check({})
        self.assertEqual(status, 0, out)
        self.assertIn("  core    -> (nothing)\n", out)
        self.assertIn("  mpi     -> core, profile\n", out)
        self.assertIn("  python  -> core, input\n", out)
        self.assertNotIn("tests", out)

    def test_refused_trees(self):
        cases = [
            ("core includes another folder", {"core/engine.cpp": '#include "input/readers.h"\n'},
             "core includes input/"),
            ("a cycle", {"input/readers.h": '#include "app/run.h"\n', "app/run.h": "\n"}, "cycle: app -> input -> app"),
            ("an arrow across the layers", {"random/null_model.h": '#include "input/readers.h"\n'},
             "random/ may not include input/"),
            ("the lower layer of an entry point", {"profile/run.cpp": '#include "app/run.h"\n', "app/run.h": "\n"},
             "profile/ may not include app/"),
            ("a folder the check does not know", {"extra/x.cpp": '#include "core/census.h"\n'}, "extra/ is no layer"),
            ("an include of no file", {"input/readers.h": '#include "core/missing.h"\n'},
             'input/readers.h:1: #include "core/missing.h" is no file of the tree'),
        ]
        for name, extra, message in cases:
            with self.subTest(name):
                status, out = run_check(extra)
                self.assertEqual(status, 1, out)
                self.assertIn("LAYER ERROR", out)
                self.assertIn(message, out)


if __name__ == "__main__":
    unittest.main()
