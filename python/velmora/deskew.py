"""Deskewing card scans held in NumPy arrays, through the card image library
(Carvell).

    card = velmora.deskew(scan)                       # 8-bit grey
    card = velmora.deskew(bgr, method="bicubic")      # 24-bit
    card = velmora.deskew(rgb, channels="rgb")
    card = velmora.deskew(bits)                       # 1-bit, a bool array

The picture is copied into a buffer laid out as the library takes it (rows
padded to 4 bytes, 1-bit pixels packed first pixel in the most significant
bit), the library finds the card, turns it upright and crops it in that
buffer, and the result comes back as a new array of the same kind.
"""
from __future__ import annotations

import ctypes
import threading
from typing import Tuple

import numpy as np

from . import _library

METHODS = {"bicubic": 1, "bilinear": 2, "nearest": 3}

# The library keeps process-wide state and serves one call at a time.
_carvell_lock = threading.Lock()


class DeskewError(RuntimeError):
    """No card was found in the picture (or the result would not fit it)."""


def _stride(width: int, bit_count: int) -> int:
    return (width * bit_count + 31) // 32 * 4


def _pack(image: np.ndarray, channels: str) -> Tuple[np.ndarray, int, int, int]:
    """The library's buffer for image: (buffer, width, height, bitCount)."""
    if image.ndim == 2 and image.dtype == np.bool_:
        height, width = image.shape
        packed = np.packbits(image, axis=1)
        bit_count = 1
    elif image.ndim == 2 and image.dtype == np.uint8:
        height, width = image.shape
        packed = image
        bit_count = 8
    elif image.ndim == 3 and image.shape[2] == 3 and image.dtype == np.uint8:
        height, width = image.shape[:2]
        # The library's 24-bit pixels are blue, green, red.
        packed = (image[:, :, ::-1] if channels == "rgb" else image).reshape(height, width * 3)
        bit_count = 24
    else:
        raise TypeError("deskew takes an 8-bit grey (H, W) uint8 array, a 24-bit (H, W, 3) uint8 "
                        f"array or a 1-bit (H, W) bool array, not {image.dtype} {image.shape}")
    if width <= 0 or height <= 0:
        raise ValueError(f"the picture is empty: {width} x {height}")
    stride = _stride(width, bit_count)
    buffer = np.zeros((height, stride), dtype=np.uint8)
    buffer[:, :packed.shape[1]] = packed
    return buffer, width, height, bit_count


def _unpack(buffer: np.ndarray, width: int, height: int, bit_count: int, channels: str) -> np.ndarray:
    stride = _stride(width, bit_count)
    rows = buffer.reshape(-1)[:stride * height].reshape(height, stride)
    if bit_count == 1:
        return np.unpackbits(rows, axis=1, count=width).astype(np.bool_)
    if bit_count == 8:
        return rows[:, :width].copy()
    pixels = rows[:, :width * 3].reshape(height, width, 3)
    return (pixels[:, :, ::-1] if channels == "rgb" else pixels).copy()


def deskew(image: np.ndarray, method: str = "bilinear", threshold: int = 160,
           channels: str = "bgr") -> np.ndarray:
    """Finds the card in a scan, turns it upright, crops it to its outline and
    returns it as a new array; image is left as it was.

    image      8-bit grey: a (H, W) uint8 array; 24-bit: (H, W, 3) uint8, its
               channels in the order channels says ("bgr", the library's
               own, or "rgb"); 1-bit: a (H, W) bool array (True: a set bit)
    method     "bilinear", "bicubic" or "nearest" (1-bit pictures have their
               own method)
    threshold  the card's brightness threshold, 1-255: the card must be
               brighter than the background

    The result is of the same kind as image. Outside the band of card sizes
    684-840 x 1020-1176 pixels the card comes out turned a quarter turn,
    inside it a half turn. Raises DeskewError when no card is found. While
    it works the library keeps a snapshot of the picture in the current
    folder (a BMP file named by the time in seconds), removed afterwards.
    """
    if method not in METHODS:
        raise ValueError(f"method must be one of {', '.join(METHODS)}, not {method!r}")
    if channels not in ("bgr", "rgb"):
        raise ValueError(f"channels must be 'bgr' or 'rgb', not {channels!r}")
    if not 1 <= threshold <= 255:
        raise ValueError(f"threshold must be 1 to 255, not {threshold}")
    image = np.asarray(image)
    buffer, width, height, bit_count = _pack(image, channels)
    carvell = _library.load("Carvell")
    carvell.Carvell.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                ctypes.c_int, ctypes.c_int, ctypes.c_int]
    carvell.Carvell.restype = ctypes.c_int
    result_width = ctypes.c_int(width)
    result_height = ctypes.c_int(height)
    with _carvell_lock:
        found = carvell.Carvell(buffer.ctypes.data, ctypes.byref(result_width), ctypes.byref(result_height),
                                bit_count, METHODS[method], threshold)
        why = None if found else _library.last_error_text(carvell, "CarvellGetLastError")
    if not found:
        raise DeskewError("no card found in the picture" + (f": {why}" if why else ""))
    return _unpack(buffer, result_width.value, result_height.value, bit_count, channels)
