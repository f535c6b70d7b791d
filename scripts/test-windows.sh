#!/bin/sh
# Cross-builds BzDecode.dll, the reader and the test suite for 64-bit and
# 32-bit Windows with MinGW-w64, runs the tests under Wine, then decodes a
# seeded set of libzint renders through this machine's library and through
# both DLLs and requires every result code and byte to be the same; and
# reads a seeded set of scenes of every read-rate category with the reader
# engine natively and in both Windows builds and requires every field of
# every result to be the same, the corners to the last bit.
#
#   scripts/test-windows.sh [NATIVE_BUILD_DIR]
#
# NATIVE_BUILD_DIR (default build/ci) is a native build with tests, which
# provides the renders and the native host; it is configured and built here
# when it has no render tool yet. JOBS sets the parallel jobs (default:
# every core).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh windows
jobs=${JOBS:-$(nproc)}
native=${1:-build/ci}
if [ ! -x "$native/tests/bzdecode_render_set" ] || [ ! -x "$native/tests/bzdecode_web_pictures" ] ||
   [ ! -x "$native/tests/bzdecode_engine_host" ]; then
    scripts/install-deps.sh test
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_WERROR=ON \
        -DBZDECODE_BUILD_TESTS=ON
    cmake --build "$native" -j"$jobs"
fi

for arch in x86_64 i686; do
    dir=build/ci-windows-$arch
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_WERROR=ON -DBZDECODE_BUILD_TESTS=ON \
        -DBZDECODE_BUILD_BENCHMARKS=OFF \
        -DBZDECODE_MSVC_HOST_TEST=ON
    cmake --build "$dir" -j"$jobs"
    # Under heavy parallel load Wine now and then fails to start a process
    # ("failed to map the shared user data"); a second run of that test
    # tells such a start from a failure of ours, which fails both runs.
    ctest --test-dir "$dir" -j"$jobs" --output-on-failure --repeat until-pass:2
done

# The same pictures through every build: result codes and payload bytes.
work=$root/build/ci-windows-compare
rm -rf "$work"
mkdir -p "$work/pictures"
"$native/tests/bzdecode_render_set" "$work/pictures" 200 20261223
cd "$work/pictures"
"$root/$native/tests/bzdecode_ordinal_host" --library "$root/$native/libbzdecode.so.1" \
    ./*.bmp > "$work/native.txt" || true
status=0
for arch in x86_64 i686; do
    dir=$root/build/ci-windows-$arch
    WINEPATH="$dir" "$root/cmake/toolchains/wine-run.sh" "$dir/tests/bzdecode_ordinal_host.exe" \
        ./*.bmp > "$work/$arch.txt" || true
    if cmp -s "$work/native.txt" "$work/$arch.txt"; then
        echo "$arch DLL: $(wc -l < "$work/$arch.txt") pictures decode exactly as natively" \
             "($(awk -F'\t' '$3 == 1' "$work/native.txt" | wc -l) read)"
    else
        echo "$arch DLL decodes differently from the native library:"
        diff "$work/native.txt" "$work/$arch.txt" | head -n 20
        status=1
    fi
done
[ "$(wc -l < "$work/native.txt")" -eq 200 ] || { echo "the native host did not report every picture"; status=1; }

# The engine on the same scenes as the WebAssembly build's comparison
# (scripts/test-web.sh): every field, corners as their doubles' bits.
mkdir -p "$work/scenes"
"$root/$native/tests/bzdecode_web_pictures" set "$work/scenes" 4 20270104 > /dev/null
cd "$work/scenes"
"$root/$native/tests/bzdecode_engine_host" ./*.pgm > "$work/engine-native.txt" || status=1
for arch in x86_64 i686; do
    dir=$root/build/ci-windows-$arch
    "$root/cmake/toolchains/wine-run.sh" "$dir/tests/bzdecode_engine_host.exe" ./*.pgm \
        > "$work/engine-$arch.txt" || status=1
    if cmp -s "$work/engine-native.txt" "$work/engine-$arch.txt"; then
        echo "$arch engine: $(wc -l < "$work/engine-$arch.txt") scenes read exactly as natively" \
             "($(grep -c 'engine:ok:' "$work/engine-native.txt") read)"
    else
        echo "$arch engine reads differently from the native engine:"
        diff "$work/engine-native.txt" "$work/engine-$arch.txt" | head -n 20
        status=1
    fi
done
exit $status
