"""pytest plugin for NetworkX's own tests run with the backend velquor in place
(NETWORKX_TEST_BACKEND=velquor): reports how many calls NetworkX dispatched to the backend,
by function, and fails a run in which triadic_census was never dispatched there (the
backend was not in use, so the tests proved nothing about it).

NetworkX's test mode checks results against scipy.sparse.sparray, which SciPy has since
1.11; with an older SciPy (Debian 12 has 1.10) the plugin names the sparse matrix class
for it, so that the check runs (the triad functions return no sparse arrays either way).
"""


def pytest_configure(config):
    try:
        import scipy.sparse
    except ImportError:
        return  # NetworkX's test mode then says what it lacks
    if not hasattr(scipy.sparse, "sparray"):
        scipy.sparse.sparray = scipy.sparse.spmatrix


def _calls():
    from velquor.networkx_backend import calls

    return calls


def pytest_sessionfinish(session, exitstatus):
    if exitstatus == 0 and _calls()["triadic_census"] == 0:
        session.exitstatus = 1


def pytest_terminal_summary(terminalreporter):
    calls = _calls()
    counts = ", ".join(f"{name} {count}" for name, count in sorted(calls.items())) or "none"
    terminalreporter.write_line(f"calls dispatched to velquor: {counts}")
    if calls["triadic_census"] == 0:
        terminalreporter.write_line("FAILED: NetworkX dispatched no triadic_census to velquor")
