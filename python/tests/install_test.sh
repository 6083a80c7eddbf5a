#!/usr/bin/env bash
# The Python component installed under a prefix, checked from outside the build:
#
#   install_test.sh BUILD_DIR PYTHON INSTALL_DIR
#
# `cmake --install BUILD_DIR --component python --prefix P` must put the packages velquor
# and _nx_velquor and the distribution's metadata into P/INSTALL_DIR (the relative
# VELQUOR_PYTHON_INSTALL_DIR), from where PYTHON imports velquor, counts, and finds the
# NetworkX backend's entry points. Exits 77 (skipped) for an absolute INSTALL_DIR.
set -euo pipefail
build_dir=$1 python=$2 install_dir=$3
case $install_dir in /*) echo "VELQUOR_PYTHON_INSTALL_DIR is absolute: the prefix is not used; skipped"; exit 77;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --component python --prefix "$work/prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install --component python"; exit 1; }
site=$work/prefix/$install_dir
for f in velquor/__init__.py velquor/networkx_backend.py _nx_velquor/__init__.py; do
  [ -f "$site/$f" ] || { echo "FAIL: $f not installed under $site"; exit 1; }
done
outside=$(find "$work/prefix" -type f ! -path "$site/*")
[ -z "$outside" ] || { echo "FAIL: installed outside $site: $outside"; exit 1; }
cd "$work"
PYTHONPATH=$site PYTHONDONTWRITEBYTECODE=1 "$python" - "$site" <<'PY'
import importlib.metadata, sys
import velquor
assert velquor.__file__.startswith(sys.argv[1]), velquor.__file__
assert velquor.census([0, 1, 2], [1, 2, 0])["030C"] == 1
[ep] = importlib.metadata.entry_points().select(group="networkx.backend_info", name="velquor")
assert ep.load()()["backend_name"] == "velquor"
assert importlib.metadata.version("velquor") == velquor.__version__
print("the Python component works from", sys.argv[1])
PY
