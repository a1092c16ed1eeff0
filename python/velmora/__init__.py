"""velmora: the MRK-4400 card unit kit from Python, over ctypes.

    Unit     the unit through the device library: open/close (a context
             manager), status(), read_card(base)
    deskew   find, deskew and crop the card in a scan held in a NumPy array
             (the card image library)

The kit's libraries are looked for beside this package, in the folders of
VELMORA_LIBRARY_PATH, then by the system's loader (see _library).
"""
from ._library import LibraryNotFoundError
from .deskew import DeskewError, deskew
from .unit import Status, Unit, UnitError

try:
    from importlib.metadata import PackageNotFoundError, version as _version

    try:
        __version__ = _version("velmora")
    except PackageNotFoundError:  # used from the source tree, not installed
        __version__ = "unknown"
except ImportError:  # Python 3.7
    __version__ = "unknown"

__all__ = ["DeskewError", "LibraryNotFoundError", "Status", "Unit", "UnitError", "deskew", "__version__"]
