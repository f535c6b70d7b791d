#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan)
# and runs every one of them (at most one a core in CI, all at once in a
# campaign) on the seed corpus from the
# bundled samples plus every input that ever failed (fuzz/regressions/T/).
# Any finding fails the run and is kept under build/fuzz/findings/.
#
#   scripts/fuzz.sh        CI: reproducibly, a fixed seed and a fixed number
#                          of runs per target (the table below), so that two
#                          runs of the same code try the same inputs however
#                          fast the machine is
#   scripts/fuzz.sh --campaign SECONDS [--fork N] [TARGET...]
#                          a longer campaign: each target (default: all) for
#                          SECONDS, in N processes (libFuzzer's -fork;
#                          default 1), on a corpus kept in
#                          build/fuzz/campaign/ from one campaign to the next
set -eu
cd "$(dirname "$0")/.."

# Runs per target in CI: about a minute each on a core of its own (eight
# minutes of work in all: one minute on a machine of eight cores or more,
# four on two), read off a longer run of this code (per
# second: display 29000, rotation 6000, picture_input 700, loader 210,
# codewords 65, decode 31, engine_symbol 32, engine 8; the decode and the
# engine are slow under the sanitizers). The runs' inputs are the same
# every time, so their times are too, give or take the machine's load.
runs_table="
loader          12500
decode           1800
codewords        3800
display       1700000
engine            450
rotation       360000
engine_symbol    1800
picture_input   42000
"
all_targets=$(printf '%s\n' "$runs_table" | awk 'NF { print $1 }')
targets=$all_targets

mode=ci
seconds=0
fork=1
while [ $# -gt 0 ]; do
    case "$1" in
        --campaign) mode=campaign; seconds=${2:?--campaign SECONDS}; shift 2 ;;
        --fork) fork=${2:?--fork N}; shift 2 ;;
        -*) echo "usage: scripts/fuzz.sh [--campaign SECONDS [--fork N] [TARGET...]]" >&2; exit 2 ;;
        *) break ;;
    esac
done
if [ $# -gt 0 ]; then
    [ "$mode" = campaign ] || { echo "targets are chosen for campaigns only" >&2; exit 2; }
    for t in "$@"; do
        printf '%s\n' "$all_targets" | grep -qx "$t" || { echo "no target $t" >&2; exit 2; }
    done
    targets=$*
fi

scripts/install-deps.sh fuzz
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_FUZZ=ON \
    -DBZDECODE_BUILD_TESTS=OFF -DBZDECODE_BUILD_BENCHMARKS=OFF -DBZDECODE_BUILD_TOOLS=OFF \
    -DBZDECODE_WERROR=ON >/dev/null
# Only the fuzz targets and their seed maker: nothing else is needed here.
# shellcheck disable=SC2046
cmake --build "$build" -j"$(nproc)" --target fuzz_make_seeds $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

# The seeds, made afresh each time so that CI starts from the same corpus.
seeds=$build/seeds
rm -rf "$seeds" "$build/findings"
mkdir -p "$build/findings"
for t in $all_targets; do mkdir -p "$seeds/$t"; done
for f in samples/*.bmp; do
    cp "$f" "$seeds/loader/"
    cp "$f" "$seeds/picture_input/"
done
"$build/fuzz/fuzz_make_seeds" "$seeds/decode" samples/*.bmp >/dev/null
"$build/fuzz/fuzz_make_seeds" --pictures "$seeds/picture_input" >/dev/null
cp "$seeds"/decode/* "$seeds/engine/"
"$build/fuzz/fuzz_make_seeds" --engine "$seeds/engine" >/dev/null

if [ "$mode" = ci ]; then
    corpus=$build/corpus
    rm -rf "$corpus"
else
    corpus=$build/campaign
fi

# Runs target $1; its log is $build/findings/$1.log, its exit status
# $build/findings/$1.status.
run_target() {
    t=$1
    mkdir -p "$corpus/$t"
    dirs="$corpus/$t $seeds/$t"
    [ -d "fuzz/regressions/$t" ] && dirs="$dirs fuzz/regressions/$t"
    if [ "$mode" = ci ]; then
        # The same inputs every time takes more than the seed: no addresses
        # that change from run to run (libFuzzer mutates with the values
        # compared, pointers among them), no corpus reload and no allocator
        # purge (both go by the clock).
        run="setarch $(uname -m) -R"
        limit="-seed=1 -runs=$(printf '%s\n' "$runs_table" | awk -v t="$t" '$1 == t { print $2 }')"
        limit="$limit -reload=0 -purge_allocator_interval=-1"
    else
        run=""
        limit="-max_total_time=$seconds -fork=$fork"
    fi
    # -timeout is a hang detector, not a speed check: a unit takes a few
    # seconds at most on a core of its own, and two minutes leaves room for
    # a machine that is busy with other work.
    # shellcheck disable=SC2086
    if $run "$build/fuzz/fuzz_$t" $limit -max_len=1100000 -timeout=120 -rss_limit_mb=4096 \
        -artifact_prefix="$build/findings/$t-" -print_final_stats=1 $dirs \
        > "$build/findings/$t.log" 2>&1; then
        echo 0 > "$build/findings/$t.status"
    else
        echo 1 > "$build/findings/$t.status"
    fi
}

# CI runs the targets in as many lanes as there are cores, each lane's
# targets one after another, so that a target never shares its core (the
# work is fixed, so a smaller machine only takes longer); a campaign runs
# them all at once.
target_count=$(printf '%s\n' $targets | wc -l)
lanes=$target_count
if [ "$mode" = ci ] && [ "$(nproc)" -lt "$lanes" ]; then lanes=$(nproc); fi
lane=0
while [ "$lane" -lt "$lanes" ]; do
    (
        i=0
        for t in $targets; do
            if [ $((i % lanes)) -eq "$lane" ]; then run_target "$t"; fi
            i=$((i + 1))
        done
    ) &
    lane=$((lane + 1))
done
wait
status=0
for t in $targets; do
    log=$build/findings/$t.log
    # libFuzzer's exit code tells a finding (crash, broken invariant, leak,
    # timeout, memory limit); a slow unit it only notes.
    if [ "$(cat "$build/findings/$t.status" 2>/dev/null)" = 0 ]; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
        [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
        echo "fuzz_$t: ${runs:-?} runs, no finding"
    else
        echo "fuzz_$t: FINDING (see $log; keep the input under fuzz/regressions/$t/)"
        tail -n 30 "$log"
        status=1
    fi
done
exit $status
