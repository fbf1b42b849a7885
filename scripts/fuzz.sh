#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz and runs each one for
# FUZZ_SECONDS seconds (60 unless set), starting from a copy of its committed
# seed corpus in fuzz/corpus/, which is never changed. Nothing of an earlier
# run is used: the corpus, crashes and log of a target start empty.
#
#   scripts/fuzz.sh                          every target, 60 s each
#   FUZZ_SECONDS=3600 scripts/fuzz.sh        every target, an hour each
#   FUZZ_SECONDS=600 scripts/fuzz.sh append_read
#
# Prints the executions per target. Exits non-zero when any target crashes
# or finds a broken property; the input that did it is kept in
# build-fuzz/crashes/<target>/ and the log in build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VAROLUNE_JOBS:-$(nproc)}

seconds=${FUZZ_SECONDS:-60}
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(line_reader date_pattern append_read)

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (scripts/deps.sh --test installs it)" >&2
    exit 2
fi

echo "=== Building the fuzz targets (clang, build-fuzz)"
CC=clang CXX=clang++ cmake --fresh -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVAROLUNE_UI=OFF -DVAROLUNE_TESTS=OFF -DVAROLUNE_FUZZ=ON -DVAROLUNE_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

# The append target keeps its log under TMPDIR: in memory when possible, so
# that syncing every record costs nothing, and removed afterwards.
scratchBase=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && scratchBase=/dev/shm
scratch=$(mktemp -d "$scratchBase/varolune-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
    binary=build-fuzz/fuzz/fuzz_$target
    seeds=fuzz/corpus/$target
    if [[ ! -x $binary || ! -d $seeds ]]; then
        echo "fuzz.sh: no fuzz target named $target" >&2
        exit 2
    fi
    corpus=build-fuzz/corpus/$target
    crashes=build-fuzz/crashes/$target
    log=build-fuzz/logs/$target.log
    rm -rf "$corpus" "$crashes" "$log"
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    cp "$seeds"/* "$corpus"/

    echo "=== $target: ${seconds} s from $(ls "$seeds" | wc -l) seeds"
    status=0
    TMPDIR=$scratch "$binary" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1 || status=$?
    executions=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
    echo "$target: ${executions:-?} executions, corpus $(ls "$seeds" | wc -l) -> $(ls "$corpus" | wc -l) inputs, exit $status"
    if [[ $status -ne 0 ]]; then
        tail -n 40 "$log"
        echo "$target FAILED; reproduce with: $binary $crashes/<crash file>" >&2
        failed+=("$target")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "=== Fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
echo "=== Fuzzing found nothing"
