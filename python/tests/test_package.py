"""The package as pip installs it from the kit's sources (no network, no
build isolation): importable from where it went, with the kit's version
and its type information, and finding the libraries through
VELMORA_LIBRARY_PATH."""
from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

PACKAGE_SOURCE = Path(__file__).resolve().parent.parent


@pytest.fixture(scope="module")
def installed(tmp_path_factory) -> Path:
    target = tmp_path_factory.mktemp("site")
    # A copy of the package's folder with the kit's CMakeLists.txt above it,
    # where setup.py reads the version: the build leaves nothing in the tree.
    kit = tmp_path_factory.mktemp("kit")
    shutil.copy(PACKAGE_SOURCE.parent / "CMakeLists.txt", kit)
    shutil.copytree(PACKAGE_SOURCE, kit / "python", ignore=shutil.ignore_patterns("__pycache__", "tests"))
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation",
                    "--no-deps", "--target", str(target), str(kit / "python")],
                   check=True, cwd=kit, env={**os.environ, "PIP_NO_CACHE_DIR": "1"})
    return target


def run_installed(site: Path, code: str, **environment: str) -> str:
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    env.update(environment, PYTHONPATH=str(site))
    return subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True,
                          env=env, cwd=str(site)).stdout.strip()


def test_installs_with_the_kits_version_and_types(installed):
    expected = os.environ.get("VELMORA_VERSION")
    version = run_installed(installed, "import velmora; print(velmora.__version__)")
    assert version == expected
    assert (installed / "velmora" / "py.typed").is_file()
    assert run_installed(installed, "import velmora; print(velmora.__file__)").startswith(str(installed))


def test_finds_the_libraries_in_the_folders_of_velmora_library_path(installed, kit_bin, tmp_path):
    empty = tmp_path / "nothing-here"
    empty.mkdir()
    code = ("import numpy, velmora\n"
            "try:\n"
            "    velmora.deskew(numpy.zeros((64, 64), numpy.uint8))\n"
            "except velmora.DeskewError:\n"
            "    print('loaded')\n")
    search = os.pathsep.join([str(empty), str(kit_bin)])
    assert run_installed(installed, code, VELMORA_LIBRARY_PATH=search) == "loaded"
