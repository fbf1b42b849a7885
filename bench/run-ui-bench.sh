#!/usr/bin/env bash
# Speed of the windows on a real X server (Xvfb, no window manager), each
# against a floor built and measured in the same run, as medians over
# several runs after one warm-up run, in time and in CPU time:
#   - start-up: process start to the first painted main window, and peak
#     memory, against ui_floor (a plain Qt 6 main window with a menu bar and
#     the same controls);
#   - View > Predictions on logs of 100,000 and 1,000,000 records: until the
#     filled window is painted, and peak memory, against ui_floor reading the
#     same file whole into the same kind of box with one setPlainText;
#   - Ask with saving on an empty log against a 100 MB log.
# The program and the floor run alternately; neither carries code for the
# benchmark: bench/ui/probe.cpp is preloaded into both.
#
# Usage: bench/run-ui-bench.sh [build directory] [runs]
#   build directory  configured with -DVAROLUNE_BENCH=ON (default: build)
#   runs             measured runs of each program per case (default: 11)
# Needs Xvfb (Debian: xvfb). The logs are made in a temporary directory.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-11}
presses=25  # presses of Ask in each run
program=$build/quenwick-varolune
floor=$build/bench/ui/ui_floor
probe=$(readlink -f "$build/bench/ui/libui_bench_probe.so" 2>/dev/null || true)
launch=$build/bench/ui/ui_bench_launch
for file in "$program" "$floor" "$launch"; do
    if [[ ! -x $file ]]; then
        echo "run-ui-bench: $file is missing; build with -DVAROLUNE_BENCH=ON first" >&2
        exit 1
    fi
done
if [[ -z $probe || ! -f $probe ]]; then
    echo "run-ui-bench: the probe library is missing in $build/bench/ui" >&2
    exit 1
fi
command -v Xvfb >/dev/null || { echo "run-ui-bench: Xvfb is missing (Debian: xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
cleanup() {
    if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb LC_ALL=C XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_STYLE_OVERRIDE

# Logs of whole records, about 65 bytes each, as the program writes them.
records() {
    awk -v count="$1" -v limit="${2:-0}" 'BEGIN {
        split("Yes Maybe No Try_again", answer, " ")
        for (i = 1; count ? i <= count : bytes < limit; i++) {
            line = sprintf("Ann 6/19/96 Question: Will it rain tomorrow, #%d? Answer: %s\r\n", i, answer[i % 4 + 1])
            gsub("_", " ", line)
            printf "%s", line
            bytes += length(line)
        }
    }'
}
mkdir -p "$work"/{empty,small,large,big}
echo "run-ui-bench: making the logs in $work"
records 100000 >"$work/small/varlun.txt"
records 1000000 >"$work/large/varlun.txt"
records 0 $((100 << 20)) >"$work/big/varlun.txt"
sync  # no write-back of the new logs during the runs

# One run: the case's name, the scenario, the log directory, the program.
run() {
    local name=$1 scenario=$2 data=$3 binary=$4 line
    line=$(XDG_DATA_HOME=$data VAROLUNE_BENCH_SCENARIO=$scenario VAROLUNE_BENCH_ASKS=$presses \
        "$launch" "$probe" "$work/report" -- "$binary")
    [[ $warm ]] || echo "$line" >>"$work/$name"
}

echo "run-ui-bench: $runs runs of each case after a warm-up run"
for ((i = 0; i <= runs; i++)); do
    warm=$([[ $i -eq 0 ]] && echo 1 || true)
    run startup.program startup "$work/empty" "$program"
    run startup.floor startup "$work/empty" "$floor"
    run small.program predictions "$work/small" "$program"
    run small.floor predictions "$work/small" "$floor"
    run large.program predictions "$work/large" "$program"
    run large.floor predictions "$work/large" "$floor"
    rm -f "$work/empty/varlun.txt"
    run ask.empty ask "$work/empty" "$program"
    rm -f "$work/empty/varlun.txt"
    run ask.big ask "$work/big" "$program"
done

# The median of one word over the runs of a case.
median() {
    grep -o "$2=[-0-9.]*" "$work/$1" | cut -d= -f2 | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Every run must have done its work: all lines listed, every Ask saved.
fails() {
    echo "run-ui-bench: $1" >&2
    cat "$work/$2" >&2
    exit 1
}
# The floor lists every line; the program may keep only the end of a log
# that is more than its box takes, but lists something.
for size in small:100000 large:1000000; do
    name=${size%:*} count=${size#*:}
    if [[ ! -s $work/$name.floor ]] || grep -vq "lines=$count\b" "$work/$name.floor"; then
        fails "the floor did not list $count lines" "$name.floor"
    fi
    if [[ ! -s $work/$name.program ]] || grep -q "lines=-\?0\b" "$work/$name.program"; then
        fails "the program listed nothing of $count lines" "$name.program"
    fi
done
for name in ask.empty ask.big; do
    if [[ ! -s $work/$name ]] || grep -vq "asked=$presses\b" "$work/$name" || grep -vq "grown=[1-9]" "$work/$name"; then
        fails "$name: not every Ask was saved" "$name"
    fi
done

# The fastest and slowest run of a case, to tell a ratio from the noise.
spread() {
    grep -o "$2=[-0-9.]*" "$work/$1" | cut -d= -f2 | sort -g |
        awk -v scale="${3:-1}" 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f-%.0f", lo / scale, hi / scale }'
}
# The median of the ratios of runs made one after the other, which saw the
# same load on the machine.
paired() {
    paste <(grep -o "$3=[-0-9.]*" "$work/$1" | cut -d= -f2) <(grep -o "$3=[-0-9.]*" "$work/$2" | cut -d= -f2) |
        awk '{ print $1 / $2 }' | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# One line of the table: what, the two cases, the word, the unit (ms of ns or
# of ms, MB of kB), and the decimals to show (default 1).
row() {
    local what=$1 a=$2 b=$3 word=$4 unit=$5 decimals=${6:-1}
    awk -v what="$what" -v a="$(median "$a" "$word")" -v b="$(median "$b" "$word")" -v r="$(paired "$a" "$b" "$word")" \
        -v unit="$unit" -v n="$decimals" 'BEGIN {
            d = unit == "ns" ? 1e6 : unit == "kB" ? 1024 : 1
            printf "%-46s %10.*f %10.*f %7.2f x\n", what, n, a / d, n, b / d, r }'
}

echo
echo "Medians of $runs runs; the ratio is the median of the ratios of"
echo "runs made one after the other                  program      floor   ratio"
row "Start-up to first paint (ms)" startup.program startup.floor startup_ms ms
row "  CPU time (ms)" startup.program startup.floor painted_cpu_ns ns
row "  peak memory (MB)" startup.program startup.floor maxrss_kb kB
for size in small:100,000 large:1,000,000; do
    name=${size%:*}
    row "View > Predictions, ${size#*:} records (ms)" "$name.program" "$name.floor" listing_ns ns
    row "  CPU time (ms)" "$name.program" "$name.floor" listing_cpu_ns ns
    row "  peak memory (MB)" "$name.program" "$name.floor" maxrss_kb kB
    printf "%-46s %10.1f\n" "  of it, the command until it returned (ms)" \
        "$(awk -v ns="$(median "$name.program" fill_ns)" 'BEGIN { print ns / 1e6 }')"
    printf "%-46s %10s %10s\n" "  lines in the box" "$(median "$name.program" lines)" "$(median "$name.floor" lines)"
done
growth() {
    awk -v p="$(median "small.$1" "$2")" -v q="$(median "large.$1" "$2")" 'BEGIN { printf "%.2f", q / p }'
}
printf "%-46s %10s %10s   (10 is linear)\n" "Growth, 1,000,000 / 100,000 records, time" \
    "$(growth program listing_ns)" "$(growth floor listing_ns)"
printf "%-46s %10s %10s\n" "  CPU time" "$(growth program listing_cpu_ns)" "$(growth floor listing_cpu_ns)"
echo
echo "Fastest-slowest run (ms): start-up $(spread startup.program startup_ms) against $(spread startup.floor startup_ms);" \
    "100,000 records $(spread small.program listing_ns 1e6) against $(spread small.floor listing_ns 1e6);" \
    "1,000,000 records $(spread large.program listing_ns 1e6) against $(spread large.floor listing_ns 1e6)"
echo
echo "Ask with saving, median of $presses presses        100 MB log  empty log   ratio"
row "  time (ms)" ask.big ask.empty ask_ns ns 3
row "  CPU time, without the wait for the disk (ms)" ask.big ask.empty ask_cpu_ns ns 3
