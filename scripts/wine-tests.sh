#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 (posix threads,
# linked statically, warnings as errors), checks the program without running
# it (scripts/check-windows-exe.sh) and runs the tests under Wine:
#   - for 64-bit Windows in build-win64, its tests under 64-bit Wine;
#   - for 32-bit Windows in build-win32 (the program that ships), checked to
#     be 32-bit programs (PE32); its tests run only with --i686, under 32-bit
#     Wine, on a host that can.
# The test programs are console programs, the program a GUI one.
#
#   scripts/wine-tests.sh [--i686] [--build-only | --test-only]
#
#   --i686        also test the 32-bit build
#   --build-only  build and check both, run no tests
#   --test-only   run the tests of the builds as they are (to run them again)
#
# The packages come from scripts/deps.sh --test. The tests run on a throw-away
# desktop (tests/support/desktop.sh): Wine in a prefix of its own made in the
# C locale (the German runs make their own: tests/win32/run-in-locale.sh),
# with its server started once and persistent, so that test starts do not
# wait for Wine's background services, and without the capability to
# override file permissions, so that a read-only file stays read-only for the
# tests even as root; the window tests on a private Xvfb with openbox as its
# window manager (Wine waits for a window manager's answer whenever it hides
# a window, so without one every closed window costs seconds). All of it goes
# at the end, also on failure; the desktop's logs then stay in
# build-win64/desktop-logs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VAROLUNE_JOBS:-$(nproc)}
i686=false build=true tests=true
for option in "$@"; do
    case $option in
        --i686) i686=true ;;
        --build-only) tests=false ;;
        --test-only) build=false ;;
        *) echo "usage: scripts/wine-tests.sh [--i686] [--build-only | --test-only]" >&2; exit 2 ;;
    esac
done
[[ $build == true || $tests == true ]] || { echo "wine-tests: --build-only or --test-only, not both" >&2; exit 2; }

say() { echo "wine-tests: $*"; }
fail() { say "$*" >&2; exit 1; }
start=$(date +%s)
elapsed() { echo "$(($(date +%s) - start)) s"; }

# build DIR ARCH FORMAT: builds the program and its tests, checks the
# program and that every test program is FORMAT.
build() {
    cmake --fresh -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$2.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DVAROLUNE_UI=ON -DVAROLUNE_TESTS=ON -DVAROLUNE_WERROR=ON >/dev/null
    cmake --build "$1" -j "$jobs"
    scripts/check-windows-exe.sh "$1/quenwick-varolune.exe" "$2" || fail "$1/quenwick-varolune.exe: see above"
    local exe
    for exe in "$1"/tests/*/*.exe; do
        [[ $(file -b "$exe") == "$3"* ]] || fail "$exe is not $3: $(file -b "$exe")"
    done
    say "$1: built, program checked, test programs are $3 ($(elapsed))"
}

# Why this host cannot run 32-bit Windows programs under Wine; nothing if it can.
no_i686_because() {
    # A 93-byte 32-bit x86 Linux program that only exits.
    base64 -d >"$desktop_work/probe-i386" <<<f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhdAAAAXQAAAAUAAAAAEAAAuAEAAAAx282A
    chmod +x "$desktop_work/probe-i386"
    if ! "$desktop_work/probe-i386" 2>/dev/null; then
        echo "this kernel runs no 32-bit programs (IA-32 emulation is off or missing)"
    elif [[ ! -x /usr/lib/wine/wine ]]; then
        echo "32-bit Wine is not installed (Debian's wine32, a package of the i386 architecture)"
    fi
}

if [[ $build == true ]]; then
    build build-win64 x86_64 "PE32+ executable (console) x86-64"
    build build-win32 i686 "PE32 executable (console) Intel 80386"
fi
[[ $tests == true ]] || exit 0
for dir in build-win64 build-win32; do
    [[ -f $dir/CTestTestfile.cmake ]] || fail "$dir is not built: scripts/wine-tests.sh --build-only builds it"
done

# Windows open only on the private display. Wine takes the Windows locale
# from the Unix one: English (United States) unless a test asks for another.
# shellcheck source=tests/support/desktop.sh
source tests/support/desktop.sh
desktop_keep="build-win64/desktop-logs"
desktop_begin wine-tests
desktop_xvfb 1024 768
desktop_openbox
export LC_ALL=C
desktop_wine_prefix
say "Wine prefix ready ($(elapsed))"

desktop_run ctest --test-dir build-win64 --output-on-failure -j "$jobs"
say "64-bit tests passed ($(elapsed))"

if [[ $i686 == false ]]; then
    say "32-bit tests not run (scripts/wine-tests.sh --i686 runs them)"
    exit 0
fi
reason=$(no_i686_because)
[[ -z $reason ]] || { say "32-bit tests not run: $reason"; exit 0; }
desktop_run ctest --test-dir build-win32 --output-on-failure -j "$jobs"
say "32-bit tests passed ($(elapsed))"
