"""What NetworkX reads about its backend ``velquor`` before it loads it.

NetworkX calls get_info through the entry point ``networkx.backend_info`` whenever it is
imported, so this package stands apart from the package velquor: reading it imports
neither the compiled extension nor NetworkX.
"""

_THREADS = {"threads : int, optional (default: 0)": "Processors to count on; 0 counts on all of them."}


def get_info():
    """The backend's name, package and the functions it runs, with their extra parameters."""
    return {
        "backend_name": "velquor",
        "project": "velquor",
        "package": "velquor",
        "short_summary": "Exact triad census in C++, on every processor, with the interpreter's lock released.",
        "functions": {
            "triadic_census": {
                "additional_docs": (
                    "Counts every triad exactly (Python ints) without listing the triads, in time "
                    "near the number of closed triples. Self-loops are ignored with a nodelist too."
                ),
                "additional_parameters": _THREADS,
            },
            "triad_type": {"additional_docs": "The type is read from the census of the three nodes."},
            "is_triad": {},
        },
    }
