"""Builds and installs the bzdecode Python package, for a virtual
environment or a user's site folder:

    pip install --no-build-isolation .

setuptools hands the compiled part to CMake: it configures this tree for
the running interpreter (the module alone, no tests, tool or benchmarks),
builds the module and installs it, with the two shared libraries it calls
beside it, into the package. Needs CMake, a C++17 compiler, Python's
headers, pybind11 and numpy (Debian: cmake g++ python3-dev python3-pybind11
python3-numpy, and python3-setuptools python3-wheel for pip). The picture
libraries the tool reads files through are used where installed
(libpng-dev, libjpeg62-turbo-dev, libgif-dev, libtiff-dev, libwebp-dev).
CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: one per core).
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    """The version of CMakeLists.txt's project(), which the module reports too."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
        found = re.search(r"project\(bzdecode VERSION ([0-9.]+)", cmake_lists.read())
    if found is None:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the extension bzdecode._core, and the libraries it links, with CMake."""

    def build_extension(self, ext):
        temp = os.path.abspath(self.build_temp)
        build = os.path.join(temp, "cmake")
        staging = os.path.join(temp, "staging")
        arguments = [
            f"-DPython3_EXECUTABLE={sys.executable}",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBZDECODE_PYTHON=ON",
            "-DBZDECODE_BUILD_TESTS=OFF",
            "-DBZDECODE_BUILD_BENCHMARKS=OFF",
            "-DBZDECODE_BUILD_TOOLS=OFF",
            "-DBZDECODE_PYTHON_INSTALL_DIR=python",
            "-DBZDECODE_PYTHON_LIBS_BESIDE=ON",
        ]
        try:
            import pybind11  # Debian's python3-pybind11 has its CMake files here too
        except ImportError:
            pass
        else:
            arguments.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.check_call(["cmake", "-S", ROOT, "-B", build] + arguments)
        subprocess.check_call(["cmake", "--build", build, "--target", "bzdecode_python", "-j", jobs])
        shutil.rmtree(staging, ignore_errors=True)
        subprocess.check_call(["cmake", "--install", build, "--prefix", staging, "--component", "python"])
        package = os.path.join(staging, "python", "bzdecode")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        for name in os.listdir(package):
            if not name.endswith(".py"):  # the Python half comes through build_py
                shutil.copy2(os.path.join(package, name), os.path.join(target, name))


setup(
    name="bzdecode",
    version=project_version(),
    description="Reads PDF417 barcodes from pictures",
    license="Apache-2.0",
    packages=["bzdecode"],
    package_dir={"bzdecode": "python/bzdecode"},
    ext_modules=[Extension("bzdecode._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    install_requires=["numpy"],
    python_requires=">=3.7",
    zip_safe=False,
)
