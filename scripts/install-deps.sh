#!/bin/sh
# Installs the Debian packages that building (and, with "test", testing;
# with "windows", cross-building for Windows and testing under Wine; with
# "web", the WebAssembly build, the JavaScript package and its browser
# test) needs,
# when any of them is missing. Runs apt-get as root, or via sudo.
set -eu
# The reader tool's picture libraries are part of the main build.
packages="cmake g++ make pkg-config binutils libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev"
case "${1:-}" in
    test)
        # The benchmarks' comparison reader; the Python module (pybind11,
        # Python's headers) and its tests' packages, for Debian's python3.
        packages="$packages libgtest-dev libbenchmark-dev libzint-dev libjpeg62-turbo-dev libzxing-dev
                  python3-dev python3-pybind11 python3-numpy python3-pil python3-pytest
                  python3-dask python3-distributed" ;;
    fuzz)
        packages="cmake make clang libclang-rt-14-dev libzint-dev pkg-config libpng-dev libjpeg62-turbo-dev
                  libgif-dev libtiff-dev libwebp-dev" ;;
    web)
        # The WebAssembly build (emscripten; its optimiser runs on Node),
        # the package's tests (Node and npm) and the browser they drive.
        # A Node from elsewhere (NodeSource's nodejs, say) brings its own
        # npm, which Debian's npm package would conflict with.
        packages="cmake make emscripten nodejs chromium"
        command -v npm > /dev/null || packages="$packages npm" ;;
    windows)
        # Wine for 32-bit programs comes from the i386 architecture.
        packages="cmake make googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
                  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 wine wine64 wine32:i386
                  clang lld llvm" ;;
esac
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
case "$missing" in
    *:i386*)
        dpkg --print-foreign-architectures | grep -qx i386 ||
            $sudo dpkg --add-architecture i386 ;;
esac
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
