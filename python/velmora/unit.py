"""The MRK-4400 unit through the device library (VelmoraDll).

    with velmora.Unit() as unit:
        status = unit.status()
        files = unit.read_card("card")

The device library holds one port a process and runs its calls one at a
time, whichever thread makes them.
"""
from __future__ import annotations

import ctypes
import os
from dataclasses import dataclass
from pathlib import Path
from typing import List, Optional, Union

from . import _library

_STATE_TEXTS = {
    0: "idle",
    16: "automatic positioning",
    32: "scanning",
    48: "scan sensor calibration",
    80: "printing",
    96: "feeding a label",
    112: "feeding for printing",
    128: "feeding for scanning",
    240: "error",
}


class UnitError(RuntimeError):
    """A call to the unit failed; the message says which, and why where the
    library can tell."""


class _DeviceStatus(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in (
        "state", "headRaised", "coverRaised", "checksumError",
        "headOverheated", "paperOut", "ribbonOut", "cardJam")]


@dataclass(frozen=True)
class Status:
    """The unit's status: its state code and the seven condition flags."""

    state: int
    state_text: str
    head_raised: bool
    cover_raised: bool
    checksum_error: bool
    head_overheated: bool
    paper_out: bool
    ribbon_out: bool
    card_jam: bool

    @property
    def idle(self) -> bool:
        """True when the unit is idle, the only state in which a card is read."""
        return self.state == 0

    @classmethod
    def _from_record(cls, record: _DeviceStatus) -> "Status":
        return cls(
            state=record.state,
            state_text=_STATE_TEXTS.get(record.state, "unknown state"),
            head_raised=bool(record.headRaised),
            cover_raised=bool(record.coverRaised),
            checksum_error=bool(record.checksumError),
            head_overheated=bool(record.headOverheated),
            paper_out=bool(record.paperOut),
            ribbon_out=bool(record.ribbonOut),
            card_jam=bool(record.cardJam),
        )


def picture_names(base: str, picture_mode: int) -> List[str]:
    """The files ReadPictureDataToBmp writes for base: base (".bmp" added
    unless it ends so) for one side, base less ".bmp" plus "-0.bmp" and
    "-1.bmp" for two."""
    has_extension = base.endswith(".bmp")
    if picture_mode == 1:
        return [base if has_extension else base + ".bmp"]
    stem = base[:-4] if has_extension else base
    return [stem + "-0.bmp", stem + "-1.bmp"]


class Unit:
    """The port to the unit: open() / close(), or a context manager that
    opens on entry and closes on exit."""

    def __init__(self) -> None:
        self._library = _library.load("VelmoraDll")
        for name in ("OpenUSBPort", "CloseUSBPort"):
            getattr(self._library, name).argtypes = []
        self._library.QueryStatus.argtypes = [ctypes.POINTER(_DeviceStatus)]
        self._library.ReadPictureDataToBmp.argtypes = [
            ctypes.c_char_p, ctypes.POINTER(ctypes.c_int), ctypes.c_int]
        self._open = False

    def _fail(self, call: str) -> UnitError:
        why = _library.last_error_text(self._library, "VelmoraGetLastError")
        return UnitError(f"{call} failed" + (f": {why}" if why else ""))

    @property
    def is_open(self) -> bool:
        return self._open

    def open(self) -> None:
        """Opens the port (binding the image libraries first); UnitError when
        no unit answers or a library is missing."""
        if self._open:
            return
        if not self._library.OpenUSBPort():
            error = self._fail("OpenUSBPort")
            self._library.CloseUSBPort()
            raise error
        self._open = True

    def close(self) -> None:
        """Closes the port; nothing happens when it is not open."""
        if not self._open:
            return
        self._open = False
        if not self._library.CloseUSBPort():
            raise self._fail("CloseUSBPort")

    def __enter__(self) -> "Unit":
        self.open()
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def _require_open(self, call: str) -> None:
        if not self._open:
            raise UnitError(f"{call}: the port is not open")

    def status(self) -> Status:
        """The unit's status now (QueryStatus)."""
        self._require_open("status")
        record = _DeviceStatus()
        if not self._library.QueryStatus(ctypes.byref(record)):
            raise self._fail("QueryStatus")
        return Status._from_record(record)

    def read_card(self, base: Union[str, "os.PathLike[str]"], threshold: int = 80) -> List[Path]:
        """Reads the card in the unit into 8-bit grey BMP files, deskewed and
        cropped (ReadPictureDataToBmp) and returns their paths: base for a
        one-sided card (".bmp" added unless it ends so), base-0.bmp and
        base-1.bmp for two sides. threshold is the card's brightness
        threshold, 0-255 (0: the card image library's default). The unit
        must be idle. While each side is deskewed, the card image library
        keeps a snapshot file in the current folder (removed afterwards)."""
        self._require_open("read_card")
        if not 0 <= threshold <= 255:
            raise ValueError(f"threshold must be 0 to 255, not {threshold}")
        name = os.fspath(base)
        picture_mode = ctypes.c_int(0)
        if not self._library.ReadPictureDataToBmp(os.fsencode(name), ctypes.byref(picture_mode), threshold):
            raise self._fail("ReadPictureDataToBmp")
        folder = Path.cwd()
        return [folder / written for written in picture_names(name, picture_mode.value)]
