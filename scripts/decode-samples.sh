#!/bin/sh
# The main job: builds the library and its reader, then decodes every
# bundled sample picture and prints what each holds.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
    -DBZDECODE_BUILD_TESTS=OFF -DBZDECODE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
status=0
for picture in samples/*.bmp; do
    printf '%s: ' "$picture"
    if build/release/tools/bzdecode "$picture"; then echo; else status=1; fi
done
exit $status
