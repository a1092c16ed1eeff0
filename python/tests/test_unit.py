"""velmora.Unit against the kit's simulated unit (velmora-unitsim): the
status decoded, one- and two-sided cards read into the files it names,
and the failures that a caller must see as exceptions."""
from __future__ import annotations

import numpy as np
import pytest

import velmora
from conftest import read_bmp


def test_reads_a_two_sided_card(start_unit, work_folder):
    start_unit()
    with velmora.Unit() as unit:
        status = unit.status()
        assert status.idle and status.state_text == "idle" and not status.card_jam
        files = unit.read_card("card")
    assert files == [work_folder / "card-0.bmp", work_folder / "card-1.bmp"]
    for path in files:
        picture = read_bmp(path)
        assert picture.dtype == np.uint8 and picture.ndim == 2 and min(picture.shape) > 100
    assert not unit.is_open


def test_reads_a_one_sided_card_into_the_name_given(start_unit, work_folder):
    start_unit("--sides", "1")
    with velmora.Unit() as unit:
        assert unit.read_card(work_folder / "front.bmp") == [work_folder / "front.bmp"]
    assert (work_folder / "front.bmp").stat().st_size > 1078


@pytest.mark.parametrize("flags, state, fields", [
    ("0x81", "240", {"state": 240, "state_text": "error", "head_raised": True, "card_jam": True}),
    ("0x02", "32", {"state": 32, "state_text": "scanning", "cover_raised": True}),
    ("0x78", "0", {"checksum_error": True, "head_overheated": True, "paper_out": True, "ribbon_out": True}),
])
def test_status_decodes_state_and_flags(start_unit, flags, state, fields):
    start_unit("--flags", flags, "--state", state)
    with velmora.Unit() as unit:
        status = unit.status()
    flag_names = ["head_raised", "cover_raised", "checksum_error", "head_overheated", "paper_out",
                  "ribbon_out", "card_jam"]
    for name in flag_names:
        assert getattr(status, name) == fields.get(name, False), name
    assert status.state == fields.get("state", 0) and status.idle == (status.state == 0)
    if "state_text" in fields:
        assert status.state_text == fields["state_text"]


def test_a_card_is_not_read_while_the_unit_is_busy(start_unit):
    start_unit("--state", "32")
    with velmora.Unit() as unit:
        with pytest.raises(velmora.UnitError, match="ReadPictureDataToBmp failed"):
            unit.read_card("card")


def test_no_unit_raises_on_open(start_unit, monkeypatch, tmp_path):
    # A runtime folder where no unit answers.
    empty = tmp_path / "empty"
    empty.mkdir(mode=0o700)
    monkeypatch.setenv("XDG_RUNTIME_DIR", str(empty))
    unit = velmora.Unit()
    with pytest.raises(velmora.UnitError, match="OpenUSBPort failed"):
        unit.open()
    assert not unit.is_open
    with pytest.raises(velmora.UnitError, match="not open"):
        unit.status()
