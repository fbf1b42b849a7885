#!/usr/bin/env bash
# Start-up of the Windows program under Wine, against floors built in the same
# build and measured in the same run (bench/windows/startup_floor.cpp):
#   - startup_floor, a minimal Win32 program that opens one window of the main
#     window's outer size (435 x 205) and nothing else;
#   - startup_floor_cc6, the same with the program's manifest and Common
#     Controls 6 loaded at the start, as the program has them for its look
#     (the controls' visual style, the About window's button glyph).
# All run in the same Wine prefix on the same display (the throw-away desktop
# of scripts/wine-desktop.sh: Xvfb, openbox, a booted prefix with its server
# running), one after the other, after one warm-up run of each;
# bench/windows/launch.cpp times each run from just before Wine is started to
# the X server's map of the main window, takes the processor time the process
# used until then, and reads its peak memory (VmHWM) once the window is drawn.
#
# Usage: bench/run-windows-bench.sh [build directory] [runs]
#   build directory  a Windows build configured with -DVAROLUNE_BENCH=ON
#                    (default: build-win64)
#   runs             measured runs of each program (default: 15)
#
# A 32-bit build (the program most Windows users get, and its floors built
# the same way) runs under 32-bit Wine, the host's or an i386 root's
# (scripts/i386-root.sh): the root that VAROLUNE_WINE_ROOT names, else one
# made in the build directory. Its prefix is one for 64-bit Windows, as most
# of them run it, unless WINEARCH=win32 asks for one for 32-bit Windows.
# Every program then starts through the root's private mount namespace
# (tests/support/wine/enter-root), which adds the same few milliseconds to
# each of them.
#
# Prints the medians, the ratios (each the median of the ratios of runs made
# one after the other, which saw the same load) and the machine's load
# average before and after. Needs what the desktop needs (scripts/deps.sh
# --test) and the host's C++ compiler with Xlib (libx11-dev) for the timer.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win64}
runs=${2:-15}
program=$build/quenwick-varolune.exe
floor=$build/bench/windows/startup_floor.exe
floor_cc6=$build/bench/windows/startup_floor_cc6.exe
for file in "$program" "$floor" "$floor_cc6"; do
    if [[ ! -f $file ]]; then
        echo "run-windows-bench: $file is missing; build $build with -DVAROLUNE_BENCH=ON first" >&2
        exit 1
    fi
done

source scripts/wine-desktop.sh
desktop_name=run-windows-bench
if [[ $(file -b "$program") == PE32\ * ]]; then
    # The 32-bit loader runs the program in either prefix, and is the process.
    WINE=$(dirname "$WINE")/wine
    if [[ -z ${VAROLUNE_WINE_ROOT:-} ]]; then
        wine32=$(scripts/i386-root.sh for "$build") || desktop_fail "32-bit Wine: $wine32"
        [[ $wine32 != root\ * ]] || export VAROLUNE_WINE_ROOT=${wine32#root }
    fi
    desktop_say "32-bit build: 32-bit Wine ${VAROLUNE_WINE_ROOT:+in $VAROLUNE_WINE_ROOT }in a prefix for $([[ ${WINEARCH:-} == win32 ]] && echo 32 || echo 64)-bit Windows"
fi
program_captions "$build"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
desktop_start run-windows-bench 1024 768
launch=$desktop_work/windows_bench_launch
c++ -std=c++20 -O2 -Wall -Wextra -o "$launch" bench/windows/launch.cpp -lX11 ||
    desktop_fail "cannot build the timer (bench/windows/launch.cpp; needs libx11-dev)"

# One run: the case, then the program and its arguments.
results=$desktop_work/results
run() {
    local name=$1 line
    shift
    line=$("$launch" "$MAIN_CAPTION" -- "$WINE" "$@") || desktop_fail "the $name run failed"
    [[ $warm ]] || echo "$name $line" >>"$results"
}
desktop_say "$runs runs of each after a warm-up run, alternating"
for ((i = 0; i <= runs; i++)); do
    warm=$([[ $i -eq 0 ]] && echo 1 || true)
    run program "$program"
    run floor "$floor" "$MAIN_CAPTION"
    run floor_cc6 "$floor_cc6" "$MAIN_CAPTION"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$results" "$runs" "$load_before" "$load_after" <<'PY'
import statistics, sys
path, runs, before, after = sys.argv[1:]
values = {"program": [], "floor": [], "floor_cc6": []}
for line in open(path):
    name, *words = line.split()
    values[name].append({k: float(v) for k, v in (w.split("=") for w in words)})
def column(name, word, scale=1):
    return [run[word] / scale for run in values[name]]
def table(title, a, b):
    print()
    print(f"{title:<44} {a:>9} {b:>9}   ratio")
    for what, word, scale in (("Launch to the main window mapped (ms)", "startup_ms", 1),
                              ("  processor time until then (ms)", "cpu_ms", 1),
                              ("Peak memory, window drawn (MB)", "hwm_kb", 1024),
                              ("  at the map (MB)", "mapped_hwm_kb", 1024)):
        x, y = column(a, word, scale), column(b, word, scale)
        ratio = statistics.median(p / q for p, q in zip(x, y))
        print(f"{what:<44} {statistics.median(x):9.1f} {statistics.median(y):9.1f} {ratio:7.2f} x")
    more = statistics.median(column(a, "hwm_kb", 1024)) - statistics.median(column(b, "hwm_kb", 1024))
    print(f"{'  peak memory over ' + b + ' (MB)':<44} {more:9.1f}")
print(f"Medians of {runs} runs each; a ratio is the median of the ratios of runs made one after the other.")
table("The program against the floor", "program", "floor")
table("Common Controls 6 alone", "floor_cc6", "floor")
table("The program beyond Common Controls 6", "program", "floor_cc6")
print()
spread = lambda name: f"{min(column(name, 'startup_ms')):.0f}-{max(column(name, 'startup_ms')):.0f}"
print(f"Fastest-slowest run (ms): program {spread('program')}, floor {spread('floor')}, "
      f"floor_cc6 {spread('floor_cc6')}")
print(f"Load average (1, 5, 15 min): {before} before, {after} after")
PY
