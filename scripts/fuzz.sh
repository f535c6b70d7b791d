#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan)
# and runs each one reproducibly: a fixed seed, a fixed time, the seed
# corpus from the bundled samples plus every input that ever failed
# (fuzz/regressions/TARGET/). Any finding fails the run and is kept under
# build/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 30; longer campaigns: 3600)
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuzz
seconds=${1:-30}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_FUZZ=ON \
    -DBZDECODE_BUILD_TESTS=OFF -DBZDECODE_BUILD_BENCHMARKS=OFF -DBZDECODE_BUILD_TOOLS=OFF \
    -DBZDECODE_WERROR=ON >/dev/null
targets="loader decode codewords display engine engine_symbol picture_input"
# Only the fuzz targets: the shared libraries do not link the sanitizers' runtime.
# shellcheck disable=SC2086
cmake --build "$build" -j"$(nproc)" --target fuzz_make_seeds $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

corpus=$build/corpus
rm -rf "$corpus" "$build/findings"
mkdir -p "$build/findings"
for t in $targets; do mkdir -p "$corpus/$t"; done
for f in samples/*.bmp; do
    cp "$f" "$corpus/loader/"
    cp "$f" "$corpus/picture_input/"
done
"$build/fuzz/fuzz_make_seeds" "$corpus/decode" samples/*.bmp >/dev/null
"$build/fuzz/fuzz_make_seeds" --pictures "$corpus/picture_input" >/dev/null
cp "$corpus"/decode/* "$corpus/engine/"

status=0
for t in $targets; do
    regressions=fuzz/regressions/$t
    dirs="$corpus/$t"
    [ -d "$regressions" ] && dirs="$dirs $regressions"
    # shellcheck disable=SC2086
    if "$build/fuzz/fuzz_$t" -seed=1 -max_total_time="$seconds" -max_len=1100000 -timeout=25 \
        -rss_limit_mb=4096 -artifact_prefix="$build/findings/$t-" -print_final_stats=1 \
        $dirs > "$build/findings/$t.log" 2>&1; then
        echo "fuzz_$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$t.log" | grep -o '[0-9]*$') runs, no finding"
    else
        echo "fuzz_$t: FINDING (see $build/findings/$t.log; copy the input into fuzz/regressions/$t/)"
        tail -n 30 "$build/findings/$t.log"
        status=1
    fi
done
exit $status
