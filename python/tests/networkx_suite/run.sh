#!/usr/bin/env bash
# NetworkX's own triad tests (networkx/algorithms/tests/test_triads.py) with the backend
# velquor in place of NetworkX's functions, and the count of the calls dispatched to it;
# then the backend's own tests (../test_networkx_backend.py) with the same NetworkX.
#
#   run.sh PYTHON
#
# PYTHON must import pytest and velquor with its entry points registered (installed by pip,
# or the build tree's python/ on PYTHONPATH). NetworkX >= 3.2 is needed (older ones
# dispatch nothing): PYTHON's own, or else the first one found for PYTHON's major.minor
# version among the python3 interpreters on PATH and under pyenv, copied (package and
# metadata) into a temporary folder put ahead on PYTHONPATH. Exits 77 with a message when
# there is no such NetworkX; else 0 when both runs pass.
set -euo pipefail
python=$1
here=$(cd "$(dirname "$0")" && pwd)

# The folder of NetworkX >= 3.2 of interpreter $1 (its package's parent), or nothing.
networkx_home() {
  "$1" - <<'PY' 2>/dev/null || true
import pathlib, networkx
major, minor = (int(x) for x in networkx.__version__.split(".")[:2])
if (major, minor) >= (3, 2):
    print(pathlib.Path(networkx.__file__).resolve().parent.parent)
PY
}
version_of() { "$1" -c 'import sys; print("%d.%d" % sys.version_info[:2])'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
extra_path=""
if [ -z "$(networkx_home "$python")" ]; then
  wanted=$(version_of "$python")
  found=""
  while IFS= read -r candidate; do
    [ "$(version_of "$candidate" 2>/dev/null)" = "$wanted" ] || continue
    found=$(networkx_home "$candidate")
    [ -n "$found" ] && break
  done < <({ which -a python3 "python$wanted" 2>/dev/null; ls "${PYENV_ROOT:-$HOME/.pyenv}"/versions/*/bin/python3 2>/dev/null; } \
           | awk '!seen[$0]++')
  if [ -z "$found" ]; then
    echo "skipped: no NetworkX >= 3.2 for Python $wanted (NetworkX dispatches to backends since 3.2)"
    exit 77
  fi
  extra_path=$work/networkx
  mkdir "$extra_path"
  cp -r "$found/networkx" "$found"/networkx-*.dist-info "$extra_path/"
fi

export PYTHONPATH="${extra_path:+$extra_path:}$here${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1
mkdir "$work/run" && cd "$work/run"  # no project folder shadows the packages
"$python" -c 'import networkx, velquor; print("NetworkX", networkx.__version__, "from", networkx.__file__); print("velquor", velquor.__version__, "from", velquor.__file__)'
status=0
NETWORKX_TEST_BACKEND=velquor NETWORKX_FALLBACK_TO_NX=True "$python" -m pytest -p velquor_dispatch_count \
  -p no:cacheprovider -q -rfEs --tb=short --pyargs networkx.algorithms.tests.test_triads || status=$?
"$python" -m pytest -p no:cacheprovider -q -rfEs --tb=short "$here/../test_networkx_backend.py" || status=$?
exit $status
