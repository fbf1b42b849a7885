#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. the normal build, warnings as errors: all unit and window tests;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the fuzz targets, a minute each (FUZZ_SECONDS);
#   4. the Debian package, installed with apt and started;
#   5. the core built for 32-bit Windows, its tests under Wine.
# Windows tests run on Qt's offscreen platform: no display is needed.
set -euo pipefail
cd "$(dirname "$0")"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

stage() { printf '\n=== %s\n' "$*"; }

stage "Installing what is missing"
scripts/deps.sh --test

stage "Build and test"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROLUNE_WERROR=ON -DVAROLUNE_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

stage "Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAROLUNE_WERROR=ON -DVAROLUNE_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

stage "Fuzzing the line reader, the date patterns and append-then-read"
scripts/fuzz.sh

stage "The Debian package: install it and start the installed program"
scripts/package-test.sh build-test

stage "The core on 32-bit Windows, under Wine"
scripts/wine-tests.sh

stage "All tests passed"
