#!/usr/bin/env bash
# Speed of the windows on a real X server (Xvfb, no window manager), each
# against a floor built and measured in the same run, as medians over
# several runs after one warm-up run, in time and in CPU time:
#   - start-up: process start to the first painted main window, and peak
#     memory, against ui_floor (a plain Qt 6 main window with a menu bar and
#     the same controls);
#   - View > Predictions on logs of 100,000, 1,000,000 and 10,000,000
#     records: until the filled window is painted, and peak memory, against
#     three floors: ui_read_floor reading the same file through
#     ReadPredictions alone (whole lines, the headline), and through
#     ReadPredictionChunks alone (the reads and the line splitting, as the
#     listing reads it), and (up to 1,000,000 records) ui_floor reading it
#     whole into the same kind of box with one setPlainText;
#   - Ask with saving on an empty log against a 100 MB log;
#   - the start-up once more as a native Wayland client of a headless
#     compositor (weston, no X display), against ui_floor there (skipped,
#     saying so, where weston is missing).
# The program and the floor run alternately; neither carries code for the
# benchmark: bench/ui/probe.cpp is preloaded into both.
#
# Usage: bench/run-ui-bench.sh [build directory] [runs] [sizes]
#   build directory  configured with -DVAROLUNE_BENCH=ON (default: build)
#   runs             measured runs of each program per case (default: 11)
#   sizes            which listings, of small (100,000 records), large
#                    (1,000,000) and huge (10,000,000, a log of 650 MB):
#                    default "small large huge"
# Needs Xvfb (Debian: xvfb), for Wayland weston and qt6-wayland, and about
# 1 GB in the temporary directory, where the logs are made.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-11}
sizes=${3:-small large huge}
presses=25  # presses of Ask in each run
program=$build/quenwick-varolune
floor=$build/bench/ui/ui_floor
readfloor=$build/bench/ui/ui_read_floor
probe=$(readlink -f "$build/bench/ui/libui_bench_probe.so" 2>/dev/null || true)
launch=$build/bench/ui/ui_bench_launch
for file in "$program" "$floor" "$readfloor" "$launch"; do
    if [[ ! -x $file ]]; then
        echo "run-ui-bench: $file is missing; build with -DVAROLUNE_BENCH=ON first" >&2
        exit 1
    fi
done
if [[ -z $probe || ! -f $probe ]]; then
    echo "run-ui-bench: the probe library is missing in $build/bench/ui" >&2
    exit 1
fi

# A display of our own (tests/support/desktop.sh); the logs and the results
# are made in its work directory, and its logs stay in the build directory
# when this fails.
# shellcheck source=tests/support/desktop.sh
source tests/support/desktop.sh
desktop_keep=$build/desktop-logs
desktop_begin run-ui-bench
work=$desktop_work
# The compositor first: it leaves no X display to its clients, which the
# X server then gives back to the rest.
wayland=
if command -v weston >/dev/null; then
    desktop_weston 1024 768
    wayland=$WAYLAND_DISPLAY wayland_runtime=$XDG_RUNTIME_DIR
else
    echo "run-ui-bench: weston is missing: no start-up on Wayland (scripts/deps.sh --test installs it)"
fi
desktop_xvfb 1024 768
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
# The records of each size, and its name in the table.
declare -A count=([small]=100000 [large]=1000000 [huge]=10000000)
declare -A label=([small]=100,000 [large]=1,000,000 [huge]=10,000,000)
for size in $sizes; do
    [[ -n ${count[$size]:-} ]] || { echo "run-ui-bench: no size \"$size\" (small, large, huge)" >&2; exit 1; }
done
mkdir -p "$work"/{empty,big}
echo "run-ui-bench: making the logs in $work"
for size in $sizes; do
    mkdir -p "$work/$size"
    records "${count[$size]}" >"$work/$size/varlun.txt"
done
records 0 $((100 << 20)) >"$work/big/varlun.txt"
sync  # no write-back of the new logs during the runs

# One run: the case's name, the scenario, the log directory, the program,
# the probe to preload (default: the probe; "-": none), and the program's
# arguments.
run() {
    local name=$1 scenario=$2 data=$3 binary=$4 preload=${5:-$probe} line
    shift $(($# < 5 ? $# : 5))
    line=$(XDG_DATA_HOME=$data VAROLUNE_BENCH_SCENARIO=$scenario VAROLUNE_BENCH_ASKS=$presses \
        "$launch" "$preload" "$work/report" -- "$binary" "$@")
    [[ $warm ]] || echo "$line" >>"$work/$name"
}

echo "run-ui-bench: $runs runs of each case after a warm-up run"
for ((i = 0; i <= runs; i++)); do
    warm=$([[ $i -eq 0 ]] && echo 1 || true)
    run startup.program startup "$work/empty" "$program"
    run startup.floor startup "$work/empty" "$floor"
    if [[ $wayland ]]; then
        (
            unset DISPLAY
            export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$wayland XDG_RUNTIME_DIR=$wayland_runtime
            run wayland.program startup "$work/empty" "$program"
            run wayland.floor startup "$work/empty" "$floor"
        )
    fi
    for size in $sizes; do
        run "$size.program" predictions "$work/$size" "$program"
        run "$size.lines" read "$work/$size" "$readfloor" - lines
        run "$size.chunks" read "$work/$size" "$readfloor" - chunks
        # A QPlainTextEdit holding 10,000,000 lines would take gigabytes.
        [[ $size == huge ]] || run "$size.floor" predictions "$work/$size" "$floor"
    done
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
# Every run must have done its work: all lines listed, every Ask saved, and
# each start-up on its own display.
fails() {
    echo "run-ui-bench: $1" >&2
    cat "$work/$2" >&2
    exit 1
}
# The floors list or read every line; the program may keep only the end of
# a log that is more than its box takes, but lists something.
for name in $sizes; do
    for floorcase in lines chunks floor; do
        [[ $name.$floorcase != huge.floor ]] || continue
        if [[ ! -s $work/$name.$floorcase ]] || grep -vq "lines=${count[$name]}\b" "$work/$name.$floorcase"; then
            fails "the $floorcase floor did not get ${count[$name]} lines" "$name.$floorcase"
        fi
    done
    if [[ ! -s $work/$name.program ]] || grep -q "lines=-\?0\b" "$work/$name.program"; then
        fails "the program listed nothing of ${count[$name]} lines" "$name.program"
    fi
done
for name in startup.program startup.floor ${wayland:+wayland.program wayland.floor}; do
    expected=$([[ $name == wayland.* ]] && echo wayland || echo xcb)
    if [[ ! -s $work/$name ]] || grep -vq "platform=$expected\b" "$work/$name"; then
        fails "$name: not started on $expected" "$name"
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
# One row of the program alone: what, the case, the word, the divisor.
alone() {
    printf "%-46s %10.1f\n" "$1" "$(awk -v v="$(median "$2" "$3")" -v d="$4" 'BEGIN { print v / d }')"
}
startup_mb=$(median startup.program maxrss_kb)
for name in $sizes; do
    echo "View > Predictions, ${label[$name]} records"
    row "  against ReadPredictions alone: time (ms)" "$name.program" "$name.lines" listing_ns ns
    row "    CPU time (ms)" "$name.program" "$name.lines" listing_cpu_ns ns
    row "    peak memory (MB)" "$name.program" "$name.lines" maxrss_kb kB
    row "  against the chunks alone: time (ms)" "$name.program" "$name.chunks" listing_ns ns
    row "    CPU time (ms)" "$name.program" "$name.chunks" listing_cpu_ns ns
    if [[ $name != huge ]]; then
        row "  against one setPlainText: time (ms)" "$name.program" "$name.floor" listing_ns ns
        row "    CPU time (ms)" "$name.program" "$name.floor" listing_cpu_ns ns
        row "    peak memory (MB)" "$name.program" "$name.floor" maxrss_kb kB
    fi
    printf "%-46s %10.1f\n" "  peak memory over the program's start-up (MB)" \
        "$(awk -v a="$(median "$name.program" maxrss_kb)" -v b="$startup_mb" 'BEGIN { print (a - b) / 1024 }')"
    alone "  the window first drawn after (ms)" "$name.program" drawn_ns 1e6
    alone "  the command until it returned (ms)" "$name.program" fill_ns 1e6
    printf "%-46s %10s\n" "  lines in the box" "$(median "$name.program" lines)"
    echo "  fastest-slowest run (ms): $(spread "$name.program" listing_ns 1e6)," \
        "ReadPredictions alone $(spread "$name.lines" listing_ns 1e6)"
done
growth() {
    awk -v p="$(median "$1.$3" "$4")" -v q="$(median "$2.$3" "$4")" 'BEGIN { printf "%.2f", q / p }'
}
for pair in small:large large:huge; do
    from=${pair%:*} to=${pair#*:}
    [[ " $sizes " == *" $from "* && " $sizes " == *" $to "* ]] || continue
    printf "%-46s %10s %10s   (10 is linear)\n" "Growth, ${label[$to]} / ${label[$from]} records, time" \
        "$(growth "$from" "$to" program listing_ns)" "$(growth "$from" "$to" lines listing_ns)"
    printf "%-46s %10s %10s\n" "  CPU time" "$(growth "$from" "$to" program listing_cpu_ns)" \
        "$(growth "$from" "$to" lines listing_cpu_ns)"
done
echo
echo "Fastest-slowest run (ms): start-up $(spread startup.program startup_ms) against $(spread startup.floor startup_ms)"
if [[ $wayland ]]; then
    echo
    printf "%-46s %10s %10s %7s\n" "On Wayland (weston, headless), $runs runs" program floor ratio
    row "Start-up to first paint (ms)" wayland.program wayland.floor startup_ms ms
    row "  CPU time (ms)" wayland.program wayland.floor painted_cpu_ns ns
    row "  peak memory (MB)" wayland.program wayland.floor maxrss_kb kB
    echo "Fastest-slowest run (ms): start-up $(spread wayland.program startup_ms) against" \
        "$(spread wayland.floor startup_ms)"
fi
echo
echo "Ask with saving, median of $presses presses        100 MB log  empty log   ratio"
row "  time (ms)" ask.big ask.empty ask_ns ns 3
row "  CPU time, without the wait for the disk (ms)" ask.big ask.empty ask_cpu_ns ns 3
