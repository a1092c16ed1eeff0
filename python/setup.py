"""The package's version is the kit's one version, read from project(VERSION)
in the top CMakeLists.txt of the kit's sources, where alone it is written;
everything else is in pyproject.toml."""
import pathlib
import re

from setuptools import setup

KIT_CMAKELISTS = pathlib.Path(__file__).resolve().parent.parent / "CMakeLists.txt"


def kit_version() -> str:
    match = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9]+(?:\.[0-9]+)*)", KIT_CMAKELISTS.read_text())
    if match is None:
        raise RuntimeError(f"no project(... VERSION ...) in {KIT_CMAKELISTS}")
    return match.group(1)


setup(version=kit_version())
