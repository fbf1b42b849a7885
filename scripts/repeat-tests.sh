#!/usr/bin/env bash
# Runs the test suite over and over, to find tests that pass only sometimes:
# builds once, then runs ctest N times and prints each run's result and, at
# the end, "N passed, M failed". The output of every failed run is kept, and
# so are the logs of the throw-away desktops (tests/support/desktop.sh) that
# failed in it.
#
#   scripts/repeat-tests.sh [--no-stress] [--busy] [--windows] N [BUILD-DIRECTORY]
#
#   --no-stress  leaves out the stress tests (label "stress"), which run alone
#                and take most of a run's time;
#   --busy       keeps the machine busy meanwhile, as when someone builds
#                beside the tests: a loop that builds the program from scratch
#                in BUILD-DIRECTORY-busy, over and over, until the last run
#                ended;
#   --windows    the Windows stages instead: builds build-win64 and
#                build-win32 once (scripts/wine-tests.sh --build-only), then
#                each run is the tests of both builds under Wine, the 32-bit
#                one in a 32-bit and a 64-bit prefix (scripts/wine-tests.sh
#                --i686 --test-only), and the Windows programs used as a
#                person would (scripts/windows-user-test.sh); the i386 root
#                they need is made once, before the first run.
#
# BUILD-DIRECTORY (default build-repeat) is configured as test.sh configures
# build-test and brought up to date (an existing one is built on, not anew);
# with --windows it only names the busy build. Jobs: VAROLUNE_JOBS, else 2.
# Tests without a time bound of their own get VAROLUNE_TEST_TIMEOUT seconds
# (default 300). The tests run with a temporary home and no display, as in
# test.sh. Every process this script starts is stopped when it ends, however
# it ends. What a failed run leaves is in BUILD-DIRECTORY/repeat-logs (with
# --windows: build-win64/repeat-logs): run-N.log, and run-N-desktop/ with the
# desktops' logs.
#
# Not done here: installing what is missing (scripts/deps.sh --test), the
# sanitizer build, fuzzing and packaging (test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

stress=true busy=false windows=false
while [[ ${1:-} == --* ]]; do
    case $1 in
        --no-stress) stress=false ;;
        --busy) busy=true ;;
        --windows) windows=true ;;
        *) echo "repeat-tests.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
usage="usage: repeat-tests.sh [--no-stress] [--busy] [--windows] N [BUILD-DIRECTORY]"
runs=${1:?$usage}
dir=${2:-build-repeat}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "repeat-tests.sh: N must be a positive number" >&2; exit 2; }
jobs=${VAROLUNE_JOBS:-2}
test_timeout=${VAROLUNE_TEST_TIMEOUT:-300}

home=$(mktemp -d)
busy_group=
ctest_group=
# shellcheck disable=SC2317  # run by the EXIT trap
stop_group() {
    local group=$1
    kill -TERM -- "-$group" 2>/dev/null || true
    # A throw-away desktop in it takes its helpers down on TERM; that may take
    # Wine's server some seconds.
    for _ in $(seq 600); do pgrep -g "$group" >/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
}
# shellcheck disable=SC2317
cleanup() {
    [[ -z $ctest_group ]] || stop_group "$ctest_group"
    [[ -z $busy_group ]] || stop_group "$busy_group"
    rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ $windows == true ]]; then
    logs=build-win64/repeat-logs
    VAROLUNE_JOBS=$jobs scripts/wine-tests.sh --build-only >"$home/build.log" 2>&1 ||
        { cat "$home/build.log" >&2; echo "repeat-tests.sh: the Windows builds failed" >&2; exit 1; }
    # A run that finds no 32-bit Wine would pass without the 32-bit tests.
    wine32=$(scripts/i386-root.sh for build-win32) ||
        { echo "repeat-tests.sh: 32-bit Windows tests not run: $wine32" >&2; exit 1; }
else
    logs=$dir/repeat-logs
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLUNE_WERROR=ON >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
fi
logs=$PWD/$logs
rm -rf "$logs"
mkdir -p "$logs"

if [[ $busy == true ]]; then
    # Its own process group (setsid does not fork for a background job that
    # leads no group), so that all the compilers it starts stop with it.
    # shellcheck disable=SC2016  # expanded by the inner shell
    setsid bash -c '
        set -u
        while :; do
            cmake --fresh -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null 2>&1
            cmake --build "$1" --clean-first -j "$2" >/dev/null 2>&1
        done' busy "$dir-busy" "$jobs" &
    busy_group=$!
    echo "building beside the tests in $dir-busy (process group $busy_group)"
fi

mkdir -m 700 "$home/runtime"
export HOME=$home XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

select=()
[[ $stress == true ]] || select=(-LE stress)
# run_once: one run, its output on stdout; fails when a test failed.
run_once() {
    if [[ $windows == false ]]; then
        ctest --test-dir "$dir" -j "$jobs" --timeout "$test_timeout" --output-on-failure "${select[@]}"
        return
    fi
    # With CI=true a run that cannot run the 32-bit tests fails.
    local status=0
    CI=true VAROLUNE_JOBS=$jobs scripts/wine-tests.sh --i686 --test-only ||
        { status=1; echo "FAILED: the Windows tests under Wine"; }
    CI=true scripts/windows-user-test.sh || { status=1; echo "FAILED: the Windows user stage"; }
    return "$status"
}
# summary LOG: what failed in a run: the stages, the tests that ctest names,
# and the message of each desktop that failed (the line before the ends of
# its logs) with where the logs are.
summary() {
    awk '/^FAILED: / { print; next }
         /^The following tests FAILED:/ { list = 1 }
         list { print; if (/^Errors while running CTest/) list = 0; message = ""; next }
         /^--- (the last lines of .*:|.* is empty)$/ { if (!tail && message != "") print message; tail = 1; next }
         /: the logs are kept in / { tail = 0; message = ""; print; next }
         !tail { message = $0 }' "$1"
}
passed=0 failed=0
for run in $(seq "$runs"); do
    log=$logs/run-$run.log
    export VAROLUNE_DESKTOP_LOGS=$logs/run-$run-desktop
    start=$SECONDS
    status=0
    # Its own process group, so that what it leaves behind is stopped with it.
    setsid bash -c "$(declare -f run_once); $(declare -p windows dir jobs test_timeout select); run_once" \
        >"$log" 2>&1 &
    ctest_group=$!
    wait "$ctest_group" || status=$?
    ctest_group=
    if [[ $status -eq 0 ]]; then
        passed=$((passed + 1))
        rm -rf "$log" "$VAROLUNE_DESKTOP_LOGS"
        printf 'run %d/%d: passed (%d s)\n' "$run" "$runs" $((SECONDS - start))
    else
        failed=$((failed + 1))
        printf 'run %d/%d: FAILED (%d s), output in %s:\n' "$run" "$runs" $((SECONDS - start)) "$log"
        summary "$log" | sed 's/^/    /'
        [[ ! -d $VAROLUNE_DESKTOP_LOGS ]] || echo "    desktop logs in $VAROLUNE_DESKTOP_LOGS"
    fi
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
