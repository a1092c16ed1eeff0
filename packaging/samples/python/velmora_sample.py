#!/usr/bin/env python3
"""velmora_sample.py: the device library from Python through ctypes alone.

Opens the MRK-4400 unit, prints its status, reads one card into 8-bit grey
BMP files and closes the port; when a call fails it prints why, from the
library's diagnostics text where the library has one (VelmoraGetLastError).

The exports are __stdcall on 32-bit Windows, so the library is loaded with
ctypes.WinDLL there (a 32-bit Python is needed for the 32-bit DLL), and
with ctypes.CDLL on Linux.

Run, Windows (the SDK's bin folder, or another folder that holds the three
DLLs):           py -3-32 velmora_sample.py --library-dir ..\\..\\bin [BASE]
Run, Linux (installed kit):
                 python3 velmora_sample.py [BASE]
--library-dir (or the environment variable VELMORA_LIBRARY_PATH) names the
folder of the libraries; without it the system's loader finds them.
BASE (default "card") gives BASE.bmp for one side, BASE-0.bmp and
BASE-1.bmp for two. Exit status 0 when a card was read.

The velmora package (pip install) wraps the same calls in a Python API.
"""
import argparse
import ctypes
import os
import sys


class DeviceStatus(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in (
        "state", "headRaised", "coverRaised", "checksumError",
        "headOverheated", "paperOut", "ribbonOut", "cardJam")]


def load_device_library(folder):
    """The device library with its four exports' signatures declared."""
    if sys.platform == "win32":
        name = "VelmoraDll.dll"
        if folder:
            # VelmoraDll.dll loads Carvell.dll and Scalio.dll by name: the
            # folder must be searched for them too.
            os.environ["PATH"] = folder + os.pathsep + os.environ.get("PATH", "")
        library = ctypes.WinDLL(os.path.join(folder, name) if folder else name)
    else:
        name = "libVelmoraDll.so.1"
        library = ctypes.CDLL(os.path.join(folder, name) if folder else name)
    library.OpenUSBPort.argtypes = []
    library.CloseUSBPort.argtypes = []
    library.QueryStatus.argtypes = [ctypes.POINTER(DeviceStatus)]
    library.ReadPictureDataToBmp.argtypes = [
        ctypes.c_char_p, ctypes.POINTER(ctypes.c_int), ctypes.c_int]
    return library


def report_failure(library, call):
    try:
        last_error = library.VelmoraGetLastError
    except AttributeError:
        print(f"{call} failed")
        return
    last_error.argtypes = [ctypes.c_char_p, ctypes.c_int]
    text = ctypes.create_string_buffer(512)
    code = last_error(text, len(text))
    print(f"{call} failed: {text.value.decode('utf-8', 'replace')} (code {code})")


def picture_names(base, picture_mode):
    has_extension = base.endswith(".bmp")
    if picture_mode == 1:
        return [base if has_extension else base + ".bmp"]
    stem = base[:-4] if has_extension else base
    return [stem + "-0.bmp", stem + "-1.bmp"]


def read_one_card(library, base):
    status = DeviceStatus()
    if not library.QueryStatus(ctypes.byref(status)):
        report_failure(library, "QueryStatus")
        return False
    print("status: " + ", ".join(f"{name} {getattr(status, name)}"
                                 for name, _ in DeviceStatus._fields_))
    if status.state != 0:
        print("the unit is not idle; try again when it is")
        return False
    picture_mode = ctypes.c_int(0)
    if not library.ReadPictureDataToBmp(base.encode(), ctypes.byref(picture_mode), 80):
        report_failure(library, "ReadPictureDataToBmp")
        return False
    print(f"ReadPictureDataToBmp: picture mode {picture_mode.value}")
    for name in picture_names(base, picture_mode.value):
        print(f"wrote {name}")
    return True


def main():
    parser = argparse.ArgumentParser(description="Reads one card from the MRK-4400 unit.")
    parser.add_argument("base", nargs="?", default="card")
    parser.add_argument("--library-dir", default=os.environ.get("VELMORA_LIBRARY_PATH", ""))
    arguments = parser.parse_args()
    library = load_device_library(arguments.library_dir)
    read = False
    opened = library.OpenUSBPort()
    print(f"OpenUSBPort: {opened}")
    if opened:
        read = read_one_card(library, arguments.base)
    else:
        report_failure(library, "OpenUSBPort")
    print(f"CloseUSBPort: {library.CloseUSBPort()}")
    return 0 if read else 1


if __name__ == "__main__":
    sys.exit(main())
