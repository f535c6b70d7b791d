"""Fixtures of the Python module's tests: the installed package, and
pictures drawn by libzint through the test build's helper programs.

The tests run against the package that CTest installed into a temporary
prefix (run_installed.cmake), never the source folder: the helpers'
paths and the prefix come from the environment it sets.
"""

import os
import pathlib
import subprocess

import numpy as np
import pytest
from PIL import Image

import bzdecode

PREFIX = pathlib.Path(os.environ["BZDECODE_TEST_PREFIX"])
SOURCE_DIR = pathlib.Path(os.environ["BZDECODE_TEST_SOURCE_DIR"])

# A package imported from anywhere else would test something else.
assert pathlib.Path(bzdecode.__file__).resolve().is_relative_to(PREFIX.resolve()), bzdecode.__file__


@pytest.fixture(scope="session")
def prefix():
    """The temporary install prefix that holds the package under test."""
    return PREFIX


@pytest.fixture(scope="session")
def samples():
    """The bundled sample pictures, each with its .expected payload beside it."""
    return sorted((SOURCE_DIR / "samples").glob("*.bmp"))


@pytest.fixture(scope="session")
def zint_picture(tmp_path_factory):
    """Makes an 8-bit grey BMP of one symbol holding ``payload`` (bytes),
    encoded and drawn by libzint; returns its path. ``eci`` puts an ECI
    designator of that value before the data; ``macro`` (index from 1,
    count, file id digits) makes the symbol a segment of a Macro PDF417
    file."""
    folder = tmp_path_factory.mktemp("zint")
    made = []

    def make(payload, columns=3, level=2, module=3, tilt=0.0, eci=None, macro=None):
        path = folder / f"symbol_{len(made)}.bmp"
        options = [f"eci={eci}"] if eci is not None else []
        if macro is not None:
            options.append("macro=" + ",".join(str(part) for part in macro))
        subprocess.run([os.environ["BZDECODE_ZINT_PICTURE"], str(path), payload.hex(),
                        str(columns), str(level), str(module), str(tilt)] + options, check=True)
        made.append(path)
        return path

    return make


@pytest.fixture(scope="session")
def render_set(tmp_path_factory):
    """A folder of 12 seeded libzint pictures (8-bit BMP, every other one tilted)."""
    folder = tmp_path_factory.mktemp("render_set")
    subprocess.run([os.environ["BZDECODE_RENDER_SET"], str(folder), "12", "7"], check=True,
                   stdout=subprocess.DEVNULL)
    return sorted(folder.glob("*.bmp"))


def c_host_results(paths):
    """What a C host makes of each BMP file through the installed library:
    {file name: (load code, decode code, payload bytes)}."""
    library = next(PREFIX.glob("lib*/libbzdecode.so"))
    out = subprocess.run([os.environ["BZDECODE_ORDINAL_HOST"], "--library", str(library)]
                         + [str(p) for p in paths], check=False, capture_output=True, text=True)
    results = {}
    for line in out.stdout.splitlines():
        name, loaded, decoded, payload = line.split("\t")
        results[name] = (int(loaded), int(decoded), bytes.fromhex(payload))
    assert len(results) == len(paths), out.stderr
    return results


def grey_by_pil(path):
    """A grey BMP file's pixels as PIL reads them, independently of the library."""
    with Image.open(path) as image:
        return np.asarray(image.convert("L"))
