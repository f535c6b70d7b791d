#!/bin/sh
# Runs the build, install and link lines of README.md's "Linking a host"
# section as a user would, on a fresh build directory: the build and install
# lines (with the build folder and prefix moved under WORK_DIR, and the
# default prefix swapped for one there), the CMake lines in a host project,
# and the pkg-config line; then the installed reader from its prefix.
#
#   tests/install/readme_lines.sh SOURCE_DIR WORK_DIR
set -eu
src=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
prefix=$work/prefix

# The fenced blocks of one kind (sh or cmake) in the section, one file each.
awk -v dir="$work" '
    /^## / { inside = ($0 == "## Linking a host") }
    inside && /^```/ {
        if (fence == "") { fence = substr($0, 4); n[fence]++; out = dir "/" fence n[fence] ".txt"; next }
        fence = ""; next
    }
    inside && fence != "" { print > out }
' "$src/README.md"
for block in sh1 cmake1 sh2; do
    [ -s "$work/$block.txt" ] || { echo "README's Linking section lacks its $block block"; exit 1; }
done

echo "== build and install lines"
sed -e "s|-S \. |-S \"$src\" |" -e "s| build| \"$work/build\"|g" -e "s|/usr/local|\"$prefix\"|g" \
    "$work/sh1.txt" > "$work/build.sh"
cat "$work/build.sh"
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} sh -eu "$work/build.sh" > "$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log"; exit 1; }

echo "== the installed reader runs from its prefix"
env -u LD_LIBRARY_PATH "$prefix/bin/bzdecode" --version

echo "== CMake lines"
mkdir -p "$work/cmake-host"
cp "$src/tests/install/host/host.c" "$work/cmake-host/host.c"
{
    echo "cmake_minimum_required(VERSION 3.16)"
    echo "project(readme_host C)"
    echo "add_executable(myhost host.c)"
    cat "$work/cmake1.txt"
} > "$work/cmake-host/CMakeLists.txt"
cmake -S "$work/cmake-host" -B "$work/cmake-host/build" -DCMAKE_PREFIX_PATH="$prefix" > "$work/cmake-host.log" 2>&1 &&
    cmake --build "$work/cmake-host/build" >> "$work/cmake-host.log" 2>&1 ||
    { cat "$work/cmake-host.log"; exit 1; }
env -u LD_LIBRARY_PATH "$work/cmake-host/build/myhost"

echo "== pkg-config line"
mkdir -p "$work/pc-host"
cp "$src/tests/install/host/host.c" "$work/pc-host/host.c"
(
    cd "$work/pc-host"
    PKG_CONFIG_PATH=$prefix/lib/pkgconfig
    export PKG_CONFIG_PATH
    cat "$work/sh2.txt"
    sh -eu "$work/sh2.txt"
    env -u LD_LIBRARY_PATH ./a.out
    # The rpath from pkg-config is a plain path into the prefix.
    runpath=$(readelf -d a.out | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p')
    case "$runpath" in
        "$prefix/lib"*) ;;
        *) echo "the host's RUNPATH is '$runpath', not $prefix/lib"; exit 1 ;;
    esac
    case "$runpath" in
        *..*) echo "the host's RUNPATH '$runpath' has '..' in it"; exit 1 ;;
    esac
)
