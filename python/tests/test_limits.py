# The module's limits: the ranges of random, switches and seed, the same as velquor-profile's
# (one table run through both); a significance run whose memory does not grow with random;
# and running out of memory, which raises MemoryError from every entry point, in the calling
# thread or in the counting threads, and leaves the interpreter able to count afterwards.
import os
import subprocess
import sys
import textwrap

import pytest

import velquor

from conftest import TEST_DATA

PROFILE = os.environ.get("VELQUOR_PROFILE", "")
needs_profile = pytest.mark.skipif(not os.path.isfile(PROFILE), reason="velquor-profile is not built")

# (option, value, accepted): the values at and past each end of the range.
RANGES = [
    ("random", -1, False),
    ("random", 0, True),
    ("random", 100_000_000, True),
    ("random", 100_000_001, False),
    ("switches", 0, False),
    ("switches", -1, False),
    ("switches", 1e-9, True),
    ("switches", 1_000_000, True),
    ("switches", 1_000_001, False),
    ("switches", float("nan"), False),
    ("switches", float("inf"), False),
    ("seed", -1, False),
    ("seed", 0, True),
    ("seed", 2**63, True),
    ("seed", 2**64 - 1, True),
    ("seed", 2**64, False),
]


@pytest.mark.parametrize("option, value, accepted", RANGES)
def test_option_ranges_are_those_of_velquor_profile(option, value, accepted, tmp_path):
    # The options are checked before the network is read, so a missing file tells an
    # accepted value (FileNotFoundError) from a refused one (ValueError).
    missing = tmp_path / "missing.txt"
    options = {"random": 0, option: value}
    if accepted:
        with pytest.raises(FileNotFoundError):
            velquor.significance(missing, **options)
    else:
        with pytest.raises(ValueError, match=f"{option} must be"):
            velquor.significance(missing, **options)


@needs_profile
@pytest.mark.parametrize("option, value, accepted", RANGES)
def test_velquor_profile_takes_the_same_ranges(option, value, accepted, tmp_path):
    text = repr(value) if isinstance(value, float) else str(value)
    done = subprocess.run(
        [PROFILE, "-q", f"--{option}", text, str(tmp_path / "missing.txt")], capture_output=True, text=True
    )
    if accepted:
        assert done.returncode == 1 and "cannot open" in done.stderr, done.stderr
    else:
        assert done.returncode == 2 and f"--{option}" in done.stderr, done.stderr


def run_child(script):
    """Runs `script` in a fresh interpreter with this one's path; its output, checked for a clean exit."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(script)], capture_output=True, text=True, env=env, timeout=600
    )
    assert done.returncode == 0, f"status {done.returncode}\n{done.stdout}\n{done.stderr}"
    return done.stdout.split()


LIMIT = """
import resource

import velquor

_, HARD = resource.getrlimit(resource.RLIMIT_AS)


def in_use():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024


def limit(room):
    resource.setrlimit(resource.RLIMIT_AS, (in_use() + room, HARD))


def lift():
    resource.setrlimit(resource.RLIMIT_AS, (HARD, HARD))
"""


def test_significance_memory_does_not_grow_with_random():
    # 10^8 randomised networks of a triangle under a soft limit of 256 MiB more than the
    # interpreter holds: folded one at a time, the run goes on until interrupted (holding
    # every network's 13 counts would take 10 GB).
    out = run_child(
        LIMIT
        + """
import signal

def stop(*_):
    raise KeyboardInterrupt

signal.signal(signal.SIGALRM, stop)
limit(256 << 20)
signal.alarm(2)
try:
    velquor.significance(([0, 1, 2], [1, 2, 0]), random=100_000_000, threads=2)
    print("finished")
except KeyboardInterrupt:
    print("interrupted")
except MemoryError:
    print("MemoryError")
"""
    )
    assert out == ["interrupted"]


def test_out_of_memory_raises_memory_error_and_the_next_call_counts(tmp_path):
    big = tmp_path / "big.txt"
    out = run_child(
        LIMIT
        + f"""
import networkx as nx
import numpy as np

from velquor import _velquor

rng = np.random.default_rng(1)
sources, targets = rng.integers(0, 1_000_000, 2_000_000), rng.integers(0, 1_000_000, 2_000_000)
np.savetxt({str(big)!r}, np.column_stack([sources[:300_000], targets[:300_000]]), fmt="%d")
G = nx.gnm_random_graph(3000, 20000, seed=1, directed=True)
calls = {{
    "census": lambda: velquor.census(sources, targets),
    "census_file": lambda: velquor.census_file({str(big)!r}),
    "triadic_census": lambda: velquor.triadic_census(G),
    "node_roles": lambda: velquor.node_roles((sources, targets)),
    "significance": lambda: velquor.significance((sources, targets), random=2),
}}
results = []
# No address space left: every entry point raises MemoryError (none may succeed).
for name, call in calls.items():
    limit(0)
    try:
        call()
        results.append(name + ":counted")
    except MemoryError:
        results.append(name + ":MemoryError")
    lift()
# Memory that runs out inside the counting threads: the network is built, then the address
# space is filled but for a few pages, so that threads start and their first allocations fail.
net = _velquor._network_from_columns(sources[:200_000] % 100_000, targets[:200_000] % 100_000)
counts = {{
    "threads_census": lambda: _velquor._census(net, 8),
    "threads_roles": lambda: _velquor._node_roles(net, 8),
    "threads_significance": lambda: _velquor._significance(net, 2, 1.0, 1, 8),
}}
expected = _velquor._census(net, 1)
for free in (1, 2, 4):
    for name, call in counts.items():
        limit(64 << 20)
        ballast = []
        try:
            while True:
                ballast.append(bytearray(4096))
        except MemoryError:
            pass
        del ballast[len(ballast) - free :]
        try:
            call()
        except MemoryError:
            pass
        del ballast
        lift()
results.append("threads:survived")
results.append("after:" + str(velquor.census([0, 1, 2], [1, 2, 0])["030C"]))
results.append("again:" + str(_velquor._census(net, 8) == expected))
print(" ".join(results))
"""
    )
    assert out == [
        "census:MemoryError",
        "census_file:MemoryError",
        "triadic_census:MemoryError",
        "node_roles:MemoryError",
        "significance:MemoryError",
        "threads:survived",
        "after:1",
        "again:True",
    ]
