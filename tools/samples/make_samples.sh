#!/bin/sh
# Builds the sample generator and writes the sample pictures, their
# expected payloads and samples/README.md.
# Usage: tools/samples/make_samples.sh [BUILD_DIR]   (default build/samples)
set -eu
cd "$(dirname "$0")/../.."
build_dir=${1:-build/samples}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_BUILD_TESTS=ON \
    -DBZDECODE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target bzdecode_make_samples >/dev/null
mkdir -p samples
"$build_dir/tests/bzdecode_make_samples" samples
