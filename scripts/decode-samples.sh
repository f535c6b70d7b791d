#!/bin/sh
# The main job: builds the libraries and the reader, decodes every bundled
# sample picture (one JSON line each: result, payload as hex and as text,
# and where the reader engine found it), and checks each payload against
# the expected bytes stored beside it, once through the reader engine and
# once through the five-function decoder alone (--decoder-only).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
    -DBZDECODE_BUILD_TESTS=OFF -DBZDECODE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >/dev/null
reader=build/release/tools/bzdecode
"$reader" --json samples/*.bmp
status=0
got=$(mktemp)
want=$(mktemp)
trap 'rm -f "$got" "$want"' EXIT
for way in engine decoder; do
    flag=""
    [ "$way" = decoder ] && flag="--decoder-only"
    for picture in samples/*.bmp; do
        expected="${picture%.bmp}.expected"
        # The reader ends each picture's payload with a line feed.
        # shellcheck disable=SC2086
        "$reader" $flag "$picture" > "$got" || true
        { cat "$expected"; printf '\n'; } > "$want"
        if cmp -s "$got" "$want"; then
            echo "ok ($way): $picture"
        else
            echo "MISMATCH ($way): $picture"
            status=1
        fi
    done
done
exit $status
