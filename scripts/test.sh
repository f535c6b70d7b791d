#!/bin/sh
# Runs README's main job (scripts/decode-samples.sh), builds with warnings
# as errors and runs every test, cross-builds for
# Windows and runs the tests there under Wine, builds for WebAssembly and
# tests the JavaScript package and its page in a browser, then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them again, then
# runs every fuzz target for a fixed number of inputs.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

# How long each part takes, printed at the end (and kept in build/ci-times.txt).
mkdir -p build
: > build/ci-times.txt
began=$(date +%s)
part_began=$began
part_name=""
part() {
    now=$(date +%s)
    [ -z "$part_name" ] || printf '%-28s %5d s\n' "$part_name" $((now - part_began)) >> build/ci-times.txt
    part_name=$1
    part_began=$now
}

part "packages"
scripts/install-deps.sh test

# README's main job, as written there: the samples through both decoders.
part "main job (decode-samples)"
scripts/decode-samples.sh > build/decode-samples.log 2>&1 ||
    { cat build/decode-samples.log; echo "scripts/decode-samples.sh failed"; exit 1; }

part "build and tests"
# The Python module is required here, built for Debian's interpreter (the
# one install-deps.sh installs packages for, whatever python3 comes first
# on PATH); its pytest suite runs as the CTest python_module.
cmake -S . -B build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_WERROR=ON \
    -DBZDECODE_BUILD_TESTS=ON -DBZDECODE_BUILD_BENCHMARKS=ON \
    -DBZDECODE_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build build/ci -j"$jobs"
ctest --test-dir build/ci -j"$jobs" --output-on-failure

part "Windows, under Wine"
# The Windows DLLs (x64 and x86), their tests under Wine, and the same
# decodes as this build on a seeded set of renders.
scripts/test-windows.sh build/ci

part "WebAssembly and browser"
# The WebAssembly build against this build's results on a seeded set, the
# JavaScript package's tests, its packed file installed and used from Node,
# and the scanning page in headless chromium.
scripts/test-web.sh build/ci

part "ASan and UBSan"
# No Python module here: an interpreter loads a sanitized core only with
# the sanitizer's runtime preloaded.
cmake -S . -B build/ci-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_SANITIZE=ON \
    -DBZDECODE_WERROR=ON -DBZDECODE_BUILD_TESTS=ON -DBZDECODE_BUILD_BENCHMARKS=OFF \
    -DBZDECODE_PYTHON=OFF
cmake --build build/ci-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build/ci-sanitize -j"$jobs" --output-on-failure
part "ThreadSanitizer"
# The tests that decode and read on several threads at once, under
# ThreadSanitizer: the first calls race to build the shared tables; the
# engine; the reader tool's -j. The Python binding's test of the released
# GIL cannot run here: Debian's interpreter is not built with TSan.
cmake -S . -B build/ci-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_TSAN=ON \
    -DBZDECODE_WERROR=ON -DBZDECODE_BUILD_TESTS=ON -DBZDECODE_BUILD_BENCHMARKS=OFF \
    -DBZDECODE_BUILD_TOOLS=OFF -DBZDECODE_PYTHON=OFF
cmake --build build/ci-tsan -j"$jobs" --target bzdecode_tests
TSAN_OPTIONS=halt_on_error=1 build/ci-tsan/tests/bzdecode_tests \
    --gtest_filter='*AtOnce*:*Together*:*SeveralThreads*'

part "fuzz targets"
# Every fuzz target, reproducibly (a fixed seed and a fixed number of runs
# each, about a minute; all at once), with the inputs that ever failed.
scripts/fuzz.sh
part ""
printf '%-28s %5d s (on %d cores)\n' "all" $(($(date +%s) - began)) "$jobs" >> build/ci-times.txt
cat build/ci-times.txt
echo "all tests passed, plain and under sanitizers, and the fuzz targets found nothing"
