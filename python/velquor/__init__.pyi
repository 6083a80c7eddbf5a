# Type stubs of the package velquor (the compiled _velquor and the Python wrappers in
# __init__.py): the public functions and constants.
import os
from collections.abc import Iterable, Sequence
from typing import Any, Final, Literal, NamedTuple, Optional, Union, overload

import numpy
import numpy.typing

_Ids = Union[Sequence[int], numpy.typing.NDArray[numpy.integer[Any]], Iterable[int]]
_Path = Union[str, bytes, os.PathLike[str]]
# A NetworkX DiGraph, an igraph Graph, a link-list file, or link columns (sources, targets).
_NetworkLike = Union[Any, _Path, tuple[_Ids, _Ids]]

__version__: Final[str]
TRIAD_TYPES: Final[tuple[str, ...]]   # the 16 types: 003, 012, 102, then classes 1 .. 13
TRIAD_CLASSES: Final[tuple[Optional[int], ...]]  # the class of each type (None: unconnected)
CLASS_TYPES: Final[tuple[str, ...]]   # the type of motif class 1 .. 13
ROLE_NAMES: Final[tuple[str, ...]]    # the 30 roles
ROLE_CLASSES: Final[tuple[int, ...]]  # the motif class of each role
QUAD_POSITION_NAMES: Final[tuple[str, ...]]    # the 697 4-node positions, "CLASS:CODE:NODES"
QUAD_POSITION_CLASSES: Final[tuple[int, ...]]  # the 4-node class of each position

def census(
    sources: _Ids,
    targets: _Ids,
    num_nodes: Optional[int] = None,
    *,
    threads: int = 0,
) -> dict[str, int]: ...
def triadic_census(G: Any, nodelist: Optional[Iterable[Any]] = None, *, threads: int = 0) -> dict[str, int]: ...
def quad_census(
    network: _NetworkLike,
    *,
    threads: int = 0,
    num_nodes: Optional[int] = None,
    delimiter: Optional[str] = None,
    header: Optional[bool] = None,
    as_frame: bool = False,
) -> Any: ...
def census_file(
    path: _Path,
    *,
    delimiter: Optional[str] = None,
    header: Optional[bool] = None,
    num_nodes: Optional[int] = None,
    ids: Optional[Literal["integer", "label"]] = None,
    input_format: Optional[Literal["edgelist", "gml", "pajek", "graphml", "mtx"]] = None,
    quiet: bool = False,
    threads: int = 0,
) -> dict[str, int]: ...

class NodeRoles(NamedTuple):
    # node_roles: int64, shape (nodes, 30); quad_roles: uint64, shape (nodes, 697)
    counts: numpy.typing.NDArray[numpy.integer[Any]]
    nodes: list[Any]
    names: tuple[str, ...]
    classes: tuple[int, ...]

def node_roles(
    network: _NetworkLike,
    *,
    num_nodes: Optional[int] = None,
    delimiter: Optional[str] = None,
    header: Optional[bool] = None,
    threads: int = 0,
) -> NodeRoles: ...
def quad_roles(
    network: _NetworkLike,
    *,
    num_nodes: Optional[int] = None,
    delimiter: Optional[str] = None,
    header: Optional[bool] = None,
    threads: int = 0,
) -> NodeRoles: ...
@overload
def significance(
    network: _NetworkLike,
    *,
    random: Optional[int] = None,
    null: Optional[Literal["switch", "uman"]] = None,
    switches: float = 10.0,
    seed: int = 1,
    threads: int = 0,
    num_nodes: Optional[int] = None,
    delimiter: Optional[str] = None,
    header: Optional[bool] = None,
    as_frame: Literal[False] = False,
) -> dict[str, Any]: ...
@overload
def significance(
    network: _NetworkLike,
    *,
    random: Optional[int] = None,
    null: Optional[Literal["switch", "uman"]] = None,
    switches: float = 10.0,
    seed: int = 1,
    threads: int = 0,
    num_nodes: Optional[int] = None,
    delimiter: Optional[str] = None,
    header: Optional[bool] = None,
    as_frame: Literal[True],
) -> Any: ...
