#!/usr/bin/env bash
# Installs what is missing (scripts/deps.sh --test), builds and runs every test:
#   1. the normal build, warnings as errors: all unit and window tests (the
#      windows on Qt's offscreen platform, on Xvfb with openbox, and as native
#      Wayland clients of a headless weston);
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the fuzz targets, a minute each (FUZZ_SECONDS);
#   4. the Debian package, checked without installing it: fields, files,
#      lintian, the program started from its unpacked contents (with CI=true
#      also installed with apt, started and purged again);
#   5. the Windows program built for 64-bit and 32-bit Windows and checked;
#      the core's and the windows' tests of the 64-bit build under 64-bit
#      Wine, of the 32-bit build (the one most Windows users get) under
#      32-bit Wine in a prefix for 32-bit Windows and in one for 64-bit
#      Windows: the host's Wine, else an i386 root kept in
#      build-win32/i386-root (scripts/i386-root.sh);
#   6. the Windows programs and their installers as a person uses them,
#      under Xvfb, openbox and Wine, the 32-bit ones in both prefixes: typed
#      into, its menus, its log; the installer run silently and by hand, its
#      shortcut started, uninstalled; refused on a Windows too old.
# Where the 32-bit Windows tests cannot run (a kernel without 32-bit
# programs, no private mount namespace, no root to be made), the stages say
# "32-bit Windows tests not run: REASON"; with CI=true that fails the run,
# else it is said again at the end.
# Every build directory is configured afresh; what the tests make goes to the
# build directories or to a temporary home removed at the end, and every
# process a stage starts is stopped. No display is needed (Qt's offscreen
# platform). Jobs: VAROLUNE_JOBS, else the number of processors. Every test
# has a time bound of its own; one that was registered without is stopped
# after VAROLUNE_TEST_TIMEOUT seconds (default 300).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${VAROLUNE_JOBS:-$(nproc)}
test_timeout=${VAROLUNE_TEST_TIMEOUT:-300}
stage() { printf '\n=== %s (%d s in)\n' "$*" "$SECONDS"; }

stage "Installing what is missing"
scripts/deps.sh --test

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export HOME=$home XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen VAROLUNE_JOBS=$jobs
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

stage "Build and test"
cmake --fresh -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLUNE_WERROR=ON -DVAROLUNE_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout "$test_timeout"

stage "Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --fresh -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAROLUNE_WERROR=ON -DVAROLUNE_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout "$test_timeout"

stage "Fuzzing the line reader, the date patterns and append-then-read"
scripts/fuzz.sh

stage "The Debian package: fields, files, lintian, the unpacked program started"
scripts/package-test.sh build-test

stage "The Windows program: built for 64-bit and 32-bit Windows, its tests under 64-bit and 32-bit Wine"
scripts/wine-tests.sh --i686 | tee "$home/wine-tests.log"

stage "The Windows programs and installers used as a person would, under Xvfb and Wine"
scripts/windows-user-test.sh | tee "$home/windows-user-test.log"

not_run=$(grep -h '32-bit Windows tests not run: ' "$home/wine-tests.log" "$home/windows-user-test.log" || true)
if [[ -n $not_run ]]; then
    stage "All tests that ran passed; not run:"
    echo "$not_run"
else
    stage "All tests passed"
fi
