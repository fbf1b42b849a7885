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
#   scripts/wine-tests.sh          build both, test the 64-bit build
#   scripts/wine-tests.sh --i686   also test the 32-bit build
#
# The packages come from scripts/deps.sh --test. Wine runs in a throw-away
# prefix made in the C locale (the German run makes its own: see
# tests/win32/run-in-locale.sh). The window tests need an X display: a
# private Xvfb with openbox as its window manager (Wine waits for a window
# manager's answer whenever it hides a window, so without one every closed
# window costs seconds). Wine's server is started once and persistent,
# so that test starts do not wait for Wine's background services, and without
# the capability to override file permissions, so that a read-only file stays
# read-only for the tests even as root. Server and prefix go at the end, also
# on failure, and so do the display and its window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VAROLUNE_JOBS:-$(nproc)}
i686=false
case ${1:-} in
    "") ;;
    --i686) i686=true ;;
    *) echo "usage: scripts/wine-tests.sh [--i686]" >&2; exit 2 ;;
esac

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

# started NAME TEST FILE: waits up to 10 s until `test TEST FILE` holds,
# else fails, naming NAME and showing its log.
started() {
    local _
    for _ in $(seq 100); do
        test "$2" "$3" && return 0
        sleep 0.1
    done
    cat "$work/$1.log" >&2
    fail "$1 did not start"
}

# Why this host cannot run 32-bit Windows programs under Wine; nothing if it can.
no_i686_because() {
    # A 93-byte 32-bit x86 Linux program that only exits.
    base64 -d >"$work/probe-i386" <<<f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhdAAAAXQAAAAUAAAAAEAAAuAEAAAAx282A
    chmod +x "$work/probe-i386"
    if ! "$work/probe-i386" 2>/dev/null; then
        echo "this kernel runs no 32-bit programs (IA-32 emulation is off or missing)"
    elif [[ ! -x /usr/lib/wine/wine ]]; then
        echo "32-bit Wine is not installed (Debian's wine32, a package of the i386 architecture)"
    fi
}

work=$(mktemp -d "${TMPDIR:-/tmp}/varolune-wine.XXXXXX")
# Windows open only on the private display started below. Wine takes the
# Windows locale from the Unix one: English (United States) unless a test
# asks for another.
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C TMPDIR=$work WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
pids=()
stop() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

build build-win64 x86_64 "PE32+ executable (console) x86-64"
build build-win32 i686 "PE32 executable (console) Intel 80386"

# Xvfb picks a free display and writes its number once it takes clients;
# openbox runs its start-up command once it manages the screen.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/Xvfb.log" &
pids+=($!)
started Xvfb -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
HOME="$work" openbox --sm-disable --startup "touch $work/openbox.ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
started openbox -e "$work/openbox.ready"

mkdir "$WINEPREFIX"
if [[ $(id -u) -eq 0 ]]; then
    setpriv --bounding-set=-dac_override,-dac_read_search /usr/lib/wine/wineserver -p
else
    /usr/lib/wine/wineserver -p
fi
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
say "Wine prefix ready ($(elapsed))"

ctest --test-dir build-win64 --output-on-failure -j "$jobs"
say "64-bit tests passed ($(elapsed))"

if [[ $i686 == false ]]; then
    say "32-bit tests not run (scripts/wine-tests.sh --i686 runs them)"
    exit 0
fi
reason=$(no_i686_because)
[[ -z $reason ]] || { say "32-bit tests not run: $reason"; exit 0; }
ctest --test-dir build-win32 --output-on-failure -j "$jobs"
say "32-bit tests passed ($(elapsed))"
