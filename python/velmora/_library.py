"""Finding and loading the kit's shared libraries.

Each library is looked for, in this order, beside this package (a copy
shipped with it), in the folders of the environment variable
VELMORA_LIBRARY_PATH (separated by os.pathsep, like PATH), and last by the
system's loader under its plain name. On Windows the exports are __stdcall,
so the DLLs are loaded with ctypes.WinDLL (a 32-bit Python for the 32-bit
DLLs); elsewhere with ctypes.CDLL.
"""
from __future__ import annotations

import ctypes
import os
import sys
import threading
from pathlib import Path
from typing import Dict, List, Optional

PACKAGE_FOLDER = Path(__file__).resolve().parent
ENVIRONMENT_VARIABLE = "VELMORA_LIBRARY_PATH"
_ON_WINDOWS = sys.platform == "win32"

_loaded: Dict[str, ctypes.CDLL] = {}
_loading = threading.Lock()


class LibraryNotFoundError(OSError):
    """None of the places searched holds a loadable copy of the library."""


def file_names(library: str) -> List[str]:
    """The file names of a kit library: 'VelmoraDll' -> ['libVelmoraDll.so.1', ...]."""
    if _ON_WINDOWS:
        return [library + ".dll"]
    # The installed runtime library goes by its SONAME; a build folder has
    # the plain name too.
    return [f"lib{library}.so.1", f"lib{library}.so"]


def search_folders() -> List[Path]:
    """The folders searched before the loader's own search, in order."""
    folders = [PACKAGE_FOLDER]
    for entry in os.environ.get(ENVIRONMENT_VARIABLE, "").split(os.pathsep):
        if entry:
            folders.append(Path(entry))
    return folders


def _load_file(path: str) -> ctypes.CDLL:
    if _ON_WINDOWS:
        folder = os.path.dirname(path)
        if folder:
            # VelmoraDll.dll loads Carvell.dll and Scalio.dll by name, which
            # Windows looks for on PATH, not beside VelmoraDll.dll.
            os.environ["PATH"] = folder + os.pathsep + os.environ.get("PATH", "")
        return ctypes.WinDLL(path)
    return ctypes.CDLL(path)


def load(library: str) -> ctypes.CDLL:
    """The loaded library (loaded once a process); LibraryNotFoundError if none is found."""
    with _loading:
        if library in _loaded:
            return _loaded[library]
        tried: List[str] = []
        for folder in search_folders():
            for name in file_names(library):
                candidate = folder / name
                if candidate.is_file():
                    try:
                        _loaded[library] = _load_file(str(candidate))
                        return _loaded[library]
                    except OSError as error:
                        tried.append(f"{candidate}: {error}")
        for name in file_names(library):
            try:
                _loaded[library] = _load_file(name)
                return _loaded[library]
            except OSError as error:
                tried.append(f"{name}: {error}")
        raise LibraryNotFoundError(
            f"cannot load the kit's {library} library; set {ENVIRONMENT_VARIABLE} to its folder"
            + "".join(f"\n  {line}" for line in tried))


def last_error_text(library: ctypes.CDLL, function: str) -> Optional[str]:
    """Why the library's last call failed, from its XGetLastError export, or
    None where the library has no such export."""
    try:
        last_error = getattr(library, function)
    except AttributeError:
        return None
    last_error.argtypes = [ctypes.c_char_p, ctypes.c_int]
    last_error.restype = ctypes.c_int
    text = ctypes.create_string_buffer(512)
    code = last_error(text, len(text))
    return f"{text.value.decode('utf-8', 'replace')} (code {code})"
