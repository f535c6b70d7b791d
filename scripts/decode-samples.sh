#!/bin/sh
# The main job: builds the library and its reader, decodes every bundled
# sample picture (one JSON line each: result, payload as hex and as text),
# and checks each payload against the expected bytes stored beside it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
    -DBZDECODE_BUILD_TESTS=OFF -DBZDECODE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
reader=build/release/tools/bzdecode
"$reader" --json samples/*.bmp
status=0
for picture in samples/*.bmp; do
    expected="${picture%.bmp}.expected"
    if "$reader" "$picture" | cmp -s - "$expected"; then
        echo "ok: $picture"
    else
        echo "MISMATCH: $picture"
        status=1
    fi
done
exit $status
