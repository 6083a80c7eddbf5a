# Type stubs of the package velquor (the compiled _velquor and the Python wrappers).
from collections.abc import Iterable, Sequence
from typing import Any, Final, Optional, Union

import numpy.typing

_Ids = Union[Sequence[int], "numpy.typing.NDArray[Any]", Iterable[int]]

__version__: Final[str]
TRIAD_TYPES: Final[tuple[str, ...]]

def census(
    sources: _Ids,
    targets: _Ids,
    num_nodes: Optional[int] = None,
    *,
    threads: int = 0,
) -> dict[str, int]: ...
def triadic_census(G: Any, nodelist: Optional[Iterable[Any]] = None, *, threads: int = 0) -> dict[str, int]: ...
