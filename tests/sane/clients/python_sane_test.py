"""python3-sane, Debian's Python binding of libsane, against velmora-unitsim
through the build's libsane-velmora.so.1.

Reads both frames of a two-sided card as arrays: each array has the size
that sane_get_parameters gave once sane_start returned, and its pixels are
those of velmora-scan's BMP files for the same card. The select descriptor
is readable exactly while a frame has bytes left. A cancel from another
thread ends the wait for a card that is not there at once.

CTest sets SANE_CONFIG_DIR and LD_LIBRARY_PATH; the programs come as
VELMORA_UNITSIM_PROGRAM and VELMORA_SCAN_PROGRAM. Each test runs its unit
in a private runtime folder.
"""

import os
import select
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import unittest

import numpy
import sane

UNITSIM = os.environ["VELMORA_UNITSIM_PROGRAM"]
VELMORA_SCAN = os.environ["VELMORA_SCAN_PROGRAM"]


def kit_environment():
    """The environment for the kit's own programs: in a sanitizer build they
    carry the sanitizer's runtime themselves, so the one preloaded into
    this interpreter must not reach them."""
    return {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}


class UnitProcess:
    """velmora-unitsim in a runtime folder of its own, for a with block."""

    def __init__(self, *arguments):
        self.arguments = ["--device", "0", *arguments]

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="velmora-python-sane-")
        os.environ["XDG_RUNTIME_DIR"] = self.folder
        self.process = subprocess.Popen([UNITSIM, *self.arguments], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, env=kit_environment())
        if " ready " not in self.process.stdout.readline():
            self.process.kill()
            self.process.communicate()
            shutil.rmtree(self.folder, ignore_errors=True)
            raise RuntimeError("velmora-unitsim did not start")
        return self

    def __exit__(self, *exception):
        self.process.communicate("quit\n", timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)


def read_grey_bmp(path):
    """The pixels of an 8-bit BMP file of the device library, top row first."""
    with open(path, "rb") as file:
        data = file.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width + 3) & ~3
    rows = numpy.frombuffer(data, numpy.uint8, stride * height, offset).reshape(height, stride)
    return rows[::-1, :width]


def readable(descriptor):
    return bool(select.select([descriptor], [], [], 0)[0])


class PythonSaneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sane.init()

    @classmethod
    def tearDownClass(cls):
        sane.exit()

    def test_reads_both_frames_as_arrays_of_the_parameters_size(self):
        with UnitProcess("--sides", "2", "--seed", "5"):
            self.assertIn(("velmora:0", "Velmora", "MRK-4400", "card scanner"), sane.get_devices())
            device = sane.open("velmora:0")
            frames = []
            try:
                for side in range(2):
                    device.start()
                    kind, last, (width, height), depth, bytes_per_line = device.get_parameters()
                    self.assertEqual((kind, last, depth, bytes_per_line), ("gray", 1, 8, width))
                    descriptor = device.fileno()
                    self.assertTrue(readable(descriptor), "image data waits")
                    data, got_width, got_height, samples, sample_size = device.dev.snap(True, True, None)
                    self.assertEqual((got_width, got_height, samples, sample_size), (width, height, 1, 1))
                    self.assertEqual(len(data), width * height)
                    self.assertFalse(readable(descriptor), "the frame is read to its end")
                    frames.append(numpy.frombuffer(data, numpy.uint8).reshape(height, width))
                with self.assertRaises(sane._sane.error) as raised:
                    device.start()
                self.assertEqual(str(raised.exception), "Document feeder out of documents")
            finally:
                device.close()

            with tempfile.TemporaryDirectory() as work:
                subprocess.run([VELMORA_SCAN, "-o", "card"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                               env=kit_environment())
                for side, frame in enumerate(frames):
                    expected = read_grey_bmp(os.path.join(work, "card-%d.bmp" % side))
                    self.assertEqual(frame.shape, expected.shape)
                    self.assertTrue(numpy.array_equal(frame, expected), "side %d" % side)

    def test_a_cancel_from_another_thread_ends_the_wait_for_a_card(self):
        with UnitProcess("--no-card"):
            device = sane.open("velmora:0")
            try:
                started = time.monotonic()
                threading.Timer(1.5, device.cancel).start()
                with self.assertRaises(sane._sane.error) as raised:
                    device.start()
                self.assertIn(str(raised.exception), ("Operation was canceled", "Operation was cancelled"))
                self.assertLess(time.monotonic() - started, 2.5)
            finally:
                device.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
