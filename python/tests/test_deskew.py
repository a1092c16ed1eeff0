"""velmora.deskew against the kit's own carvell program on synthetic scans:
the same library through NumPy arrays must give the same pictures, for
every depth, method and channel order, and refuse what it cannot take.
The array's row 0 is the library's row 0; carvell hands the library a BMP
file's rows in the file's order, so the comparison reads them so too."""
from __future__ import annotations

import subprocess
from pathlib import Path

import numpy as np
import pytest

import velmora
from conftest import read_bmp


def carvell_result(kit_bin: Path, scan: Path, method: str, threshold: int) -> np.ndarray:
    out = scan.with_name(scan.stem + "-carvell.bmp")
    subprocess.run([str(kit_bin / "carvell"), "-q", "-m", method, "-t", str(threshold), "-o", out.name, str(scan)],
                   check=True, cwd=scan.parent, stdout=subprocess.DEVNULL)
    return read_bmp(out, stored_order=True)


@pytest.mark.parametrize("bits, method, options", [
    ("8", "bilinear", ["--angle", "3"]),
    ("8", "bicubic", ["--angle", "-7", "--seed", "4"]),
    ("8", "nearest", ["--angle", "0.5"]),
    ("24", "bilinear", ["--angle", "-3"]),
    ("24", "nearest", ["--angle", "5", "--seed", "9"]),
    ("1", "bilinear", ["--angle", "2"]),
])
def test_matches_the_carvell_program(kit_bin, synthetic_scan, work_folder, bits, method, options):
    scan = synthetic_scan(f"scan{bits}.bmp", "--bits", bits, *options)
    picture = read_bmp(scan, stored_order=True)
    before = picture.copy()
    card = velmora.deskew(picture, method=method, threshold=160)
    expected = carvell_result(kit_bin, scan, method, 160)
    assert card.dtype == expected.dtype and card.shape == expected.shape
    assert np.array_equal(card, expected)
    assert np.array_equal(picture, before), "the input array is left as it was"
    assert card.shape[0] < picture.shape[0] and card.shape[1] < picture.shape[1]
    assert sorted(p.name for p in work_folder.iterdir() if p.suffix == ".bmp" and p.stem.isdigit()) == [], \
        "no snapshot file is left behind"


def test_rgb_order_gives_the_bgr_result_with_its_channels_swapped(synthetic_scan):
    bgr = read_bmp(synthetic_scan("colour.bmp", "--bits", "24", "--angle", "4"))
    rgb = np.ascontiguousarray(bgr[:, :, ::-1])
    assert np.array_equal(velmora.deskew(rgb, channels="rgb"), velmora.deskew(bgr)[:, :, ::-1])


def test_takes_views_that_are_not_contiguous(synthetic_scan):
    picture = read_bmp(synthetic_scan("grey.bmp", "--angle", "-2"))
    wide = np.zeros((picture.shape[0], picture.shape[1] * 2), np.uint8)
    wide[:, ::2] = picture
    assert np.array_equal(velmora.deskew(wide[:, ::2]), velmora.deskew(picture))


def test_no_card_raises_deskew_error():
    with pytest.raises(velmora.DeskewError, match="no card"):
        velmora.deskew(np.zeros((900, 1300), np.uint8))


@pytest.mark.parametrize("image, arguments, error", [
    (np.zeros((10, 10), np.uint16), {}, TypeError),
    (np.zeros((10, 10, 4), np.uint8), {}, TypeError),
    (np.zeros((10,), np.uint8), {}, TypeError),
    (np.zeros((0, 10), np.uint8), {}, ValueError),
    (np.zeros((10, 10), np.uint8), {"method": "lanczos"}, ValueError),
    (np.zeros((10, 10), np.uint8), {"threshold": 0}, ValueError),
    (np.zeros((10, 10), np.uint8), {"threshold": 256}, ValueError),
    (np.zeros((10, 10, 3), np.uint8), {"channels": "grb"}, ValueError),
])
def test_refuses_what_it_cannot_take(image, arguments, error):
    with pytest.raises(error):
        velmora.deskew(image, **arguments)
