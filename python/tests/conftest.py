"""Fixtures of the velmora package's tests: the kit's programs (VELMORA_BIN,
the build's bin folder), the simulated unit in a runtime folder of its own,
synthetic scans, and a reader for the BMP files the kit writes."""
from __future__ import annotations

import os
import subprocess
import sys
import time
from pathlib import Path
from typing import Callable, Iterator, List

import numpy as np
import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))


@pytest.fixture(scope="session")
def kit_bin() -> Path:
    folder = os.environ.get("VELMORA_BIN")
    if not folder:
        pytest.fail("VELMORA_BIN must name the kit's bin folder (build/native/bin)")
    return Path(folder)


@pytest.fixture(autouse=True)
def work_folder(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Path:
    """Every test runs in a folder of its own: the snapshot and the pictures land there."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.fixture
def start_unit(kit_bin: Path, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> Iterator[Callable[..., None]]:
    """start_unit(*options): velmora-unitsim with these options, stopped after the test."""
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    monkeypatch.setenv("XDG_RUNTIME_DIR", str(runtime))
    started: List[subprocess.Popen] = []

    def start(*options: str) -> None:
        log = open(tmp_path / "unitsim.log", "w+")
        unit = subprocess.Popen([str(kit_bin / "velmora-unitsim"), *options], stdin=subprocess.DEVNULL,
                                stdout=log, stderr=subprocess.STDOUT)
        started.append(unit)
        for _ in range(100):
            log.seek(0)
            if " ready " in log.read():
                return
            time.sleep(0.05)
        pytest.fail("velmora-unitsim did not start: " + (tmp_path / "unitsim.log").read_text())

    yield start
    for unit in started:
        unit.terminate()
        unit.wait(timeout=10)


def read_bmp(path: Path, stored_order: bool = False) -> np.ndarray:
    """A BMP file of the kit as the array velmora.deskew takes: (H, W) uint8
    for 8 bit, (H, W, 3) BGR for 24, (H, W) bool for 1; rows top first, or
    in the file's own order (bottom first) with stored_order, which is the
    order in which the carvell program hands them to the library."""
    data = path.read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    bits = int.from_bytes(data[28:30], "little")
    stride = (width * bits + 31) // 32 * 4
    rows = np.frombuffer(data, np.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    if height > 0 and not stored_order:
        rows = rows[::-1]
    if bits == 8:
        return rows[:, :width].copy()
    if bits == 24:
        return rows[:, :width * 3].reshape(-1, width, 3).copy()
    if bits == 1:
        return np.unpackbits(rows, axis=1, count=width).astype(bool)
    raise ValueError(f"{path}: {bits} bits a pixel")


@pytest.fixture
def synthetic_scan(kit_bin: Path, tmp_path: Path) -> Callable[..., Path]:
    """synthetic_scan(name, *options): a velmora-synthscan BMP file."""

    def make(name: str, *options: str) -> Path:
        out = tmp_path / name
        subprocess.run([str(kit_bin / "velmora-synthscan"), str(out), *options], check=True,
                       stdout=subprocess.DEVNULL)
        return out

    return make
