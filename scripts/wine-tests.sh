#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 (posix threads,
# linked statically, warnings as errors), checks the program without running
# it (scripts/check-windows-exe.sh) and runs the tests under Wine:
#   - for 64-bit Windows in build-win64, its tests under 64-bit Wine;
#   - for 32-bit Windows in build-win32 (the program that ships), checked to
#     be 32-bit programs (PE32); with --i686 its tests run under 32-bit Wine,
#     in a prefix for 32-bit Windows and in one for 64-bit Windows: the
#     host's Wine where it has a 32-bit one, else an i386 root made and kept
#     in build-win32/i386-root (scripts/i386-root.sh; the first time about
#     half a minute and 0.9 GB). Where that cannot be, it says "32-bit
#     Windows tests not run: REASON", and fails with CI=true.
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
# a window, so without one every closed window costs seconds); a desktop of
# its own for each build and prefix. All of it goes at the end, also on
# failure; the desktop's logs then stay in build-win64/desktop-logs. At the
# end the line ctest ended with, for each build and prefix tested.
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

if [[ $build == true ]]; then
    build build-win64 x86_64 "PE32+ executable (console) x86-64"
    build build-win32 i686 "PE32 executable (console) Intel 80386"
fi
[[ $tests == true ]] || exit 0
for dir in build-win64 build-win32; do
    [[ -f $dir/CTestTestfile.cmake ]] || fail "$dir is not built: scripts/wine-tests.sh --build-only builds it"
done

# test_in_prefix BUILD WHAT [WINEARCH]: BUILD's tests on a desktop of its
# own, in a prefix of WHAT ("64-bit" or "32-bit"; WINEARCH win32 for the
# latter), its ctest output also in BUILD/ctest-WHAT-prefix.log for the
# summary. Windows open only on the private display. Wine takes the Windows
# locale from the Unix one: English (United States) unless a test asks for
# another.
test_in_prefix() (
    [[ -z ${3:-} ]] || export WINEARCH=$3
    # shellcheck source=tests/support/desktop.sh
    source tests/support/desktop.sh
    desktop_keep="build-win64/desktop-logs"
    desktop_begin "wine-tests-$(basename "$1")-$2"
    desktop_xvfb 1024 768
    desktop_openbox
    export LC_ALL=C
    desktop_wine_prefix
    say "$1: $2 Wine prefix ready ($(elapsed))"
    desktop_run ctest --test-dir "$1" --output-on-failure -j "$jobs" -O "$1/ctest-$2-prefix.log"
)

# The line ctest ends with ("100% tests passed, 0 tests failed out of 248"),
# for each build and prefix tested, at the end, also when one failed.
summaries=()
summary() {
    local line
    line=$(grep -E '^[0-9]+% tests passed' "$1/ctest-$2-prefix.log" 2>/dev/null || echo "no result (see above)")
    summaries+=("$1 in a $2 prefix: $line")
}
print_summaries() {
    local line
    for line in "${summaries[@]}"; do say "$line"; done
}
trap print_summaries EXIT

rm -f build-win64/ctest-*-prefix.log build-win32/ctest-*-prefix.log
status=0
test_in_prefix build-win64 64-bit || status=$?
summary build-win64 64-bit
[[ $status -eq 0 ]] || fail "64-bit tests failed ($(elapsed))"
say "64-bit tests passed ($(elapsed))"

if [[ $i686 == false ]]; then
    say "32-bit tests not run (scripts/wine-tests.sh --i686 runs them)"
    exit 0
fi
# The 32-bit program runs under the host's 32-bit Wine, else in an i386 root
# made in build-win32 (scripts/i386-root.sh), in a prefix for 32-bit Windows
# and in one for 64-bit Windows, which runs it as most users' Windows does.
if ! wine32=$(scripts/i386-root.sh for build-win32); then
    say "32-bit Windows tests not run: $wine32"
    [[ ${CI:-} != true ]] || fail "with CI=true the 32-bit Windows tests must run"
    exit 0
fi
[[ $wine32 != root\ * ]] || export VAROLUNE_WINE_ROOT=${wine32#root }
say "32-bit Wine: ${VAROLUNE_WINE_ROOT:-/usr/lib/wine/wine} ($(elapsed))"
for prefix in 32-bit 64-bit; do
    arch=$([[ $prefix == 32-bit ]] && echo win32 || true)
    status=0
    test_in_prefix build-win32 "$prefix" "$arch" || status=$?
    summary build-win32 "$prefix"
    [[ $status -eq 0 ]] || fail "32-bit tests in a $prefix prefix failed ($(elapsed))"
    say "32-bit tests passed in a $prefix prefix ($(elapsed))"
    # The desktop library ends this Wine's programs and server as it ends
    # the host's: its own cases with it (tests/desktop/desktop-test.sh).
    env ${arch:+WINEARCH=$arch} tests/desktop/desktop-test.sh tests/support/desktop.sh wine >"build-win32/desktop-$prefix-prefix.log" 2>&1 ||
        { cat "build-win32/desktop-$prefix-prefix.log"; fail "the desktop library's Wine cases failed with 32-bit Wine in a $prefix prefix"; }
    say "the desktop library's Wine cases passed with 32-bit Wine in a $prefix prefix ($(elapsed))"
done
