"""The module reports the version the installed libraries and tool carry."""

import subprocess

import pytest

import bzdecode


def test_version_equals_the_librarys_and_the_tools(prefix):
    (library,) = prefix.glob("lib*/libbzdecode.so.*.*.*")
    assert library.name == f"libbzdecode.so.{bzdecode.__version__}"
    (reader,) = prefix.glob("lib*/libbzreader.so.*.*.*")
    assert reader.name == f"libbzreader.so.{bzdecode.__version__}"
    if not (prefix / "bin" / "bzdecode").exists():
        pytest.skip("the reader tool is not built (BZDECODE_BUILD_TOOLS=OFF)")
    tool = subprocess.run([str(prefix / "bin" / "bzdecode"), "--version"], check=True,
                          capture_output=True, text=True)
    assert tool.stdout.split() == ["bzdecode", bzdecode.__version__]
