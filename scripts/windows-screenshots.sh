#!/usr/bin/env bash
# Starts the Windows program (64-bit, under Wine) on a throw-away desktop
# (scripts/wine-desktop.sh), opens its three windows and its error box through
# the keyboard, and saves a PNG of each with its frame:
#
#   windows-main.png, windows-predictions.png, windows-about.png, windows-error.png
#
# With --scale 2 the screen is twice as large and has 192 pixels per inch
# (Wine's LogPixels) instead of 96, and the names end in @2x.
# With --dpi-change 144 each of the three windows, once open at 96 dpi, is
# told that its dpi changed to 144 (as Windows tells it when it goes to a
# monitor of 144 dpi; Wine does not, so send-dpi-change.exe of the build's
# tests does) and taken then; the names end in @144dpi, and there is no
# error box (the system's, not the program's).
#
# Usage: scripts/windows-screenshots.sh [--scale N | --dpi-change DPI] [64-BIT BUILD] [OUTPUT DIRECTORY]
#   64-bit build      default: build-win64 (scripts/wine-tests.sh makes it)
#   output directory  default: docs/screenshots
#
# The error box is what a directory in the log's place gives: "File access
# denied." Nothing of the user's is touched: the log lives in the prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-desktop.sh
desktop_name=windows-screenshots

scale=1 dpi_change=
case ${1:-} in
    --scale) scale=${2:-}; shift 2 || true ;;
    --dpi-change) dpi_change=${2:-}; shift 2 || true ;;
esac
[[ $scale =~ ^[1-9]$ ]] || desktop_fail "--scale takes a whole factor from 1 to 9"
[[ -z $dpi_change || $dpi_change =~ ^[1-9][0-9]{1,2}$ ]] || desktop_fail "--dpi-change takes a dpi from 10 to 999"
suffix=
[[ $scale -eq 1 ]] || suffix=@${scale}x
[[ -z $dpi_change ]] || suffix=@${dpi_change}dpi
build=${1:-build-win64}
out=${2:-docs/screenshots}
desktop_keep=$build/desktop-logs
list=$build/windows-files.txt
[[ -f $list ]] || desktop_fail "$list is missing: build the 64-bit program first (scripts/wine-tests.sh)"
program=$(sed -n 's/^program=//p' "$list")
[[ -f $program ]] || desktop_fail "$program is missing: build it first (scripts/wine-tests.sh)"
program_captions "$build"
command -v import >/dev/null || desktop_fail "import is missing (Debian package: imagemagick)"
sender=$build/tests/windows/send-dpi-change.exe
[[ -z $dpi_change || -f $sender ]] || desktop_fail "$sender is missing: build the tests too (scripts/wine-tests.sh)"
mkdir -p "$out"

desktop_start "$desktop_name" $((1024 * scale)) $((768 * scale)) $((96 * scale))

# A short log for the predictions window, dated as the prefix's English
# (United States) short date.
log=$WINEPREFIX/drive_c/windows/varlun.txt
printf '%s\r\n' \
    "Ann 6/19/1996 Question: Will it rain? Answer: Maybe" \
    "Bo 6/19/1996 Question: Shall I take the bus? Answer: Yes" \
    " 6/20/1996 Question: Is the cat asleep? Answer: Try again" >"$log"
lines() { [[ $(wc -l <"$log") -eq $1 ]]; }

# shoot WINDOW NAME: saves the window with its frame once two captures in a
# row show the same pixels (it has drawn itself).
shoot() {
    local previous=
    settled() {
        import -frame -window "$1" "ppm:$desktop_work/shot.ppm" 2>/dev/null || return 1
        local now
        now=$(md5sum <"$desktop_work/shot.ppm")
        [[ $now == "$previous" ]] && return 0
        previous=$now
        return 1
    }
    wait_for "\"$2\" to finish drawing" "$deadline" settled "$1"
    convert "$desktop_work/shot.ppm" -strip "png:$out/windows-$2$suffix.png"
    desktop_say "$out/windows-$2$suffix.png"
}

# change_dpi FORM: with --dpi-change, tells the window of that form (its
# window class is named as the form) that its dpi changed.
change_dpi() {
    [[ -n $dpi_change ]] || return 0
    timeout "$deadline" "$WINE" "$sender" "$1" "$dpi_change" >>"$desktop_work/programs.log" 2>&1 ||
        desktop_fail "the dpi change did not reach \"$1\"; see programs.log"
}

wine_start "$program"
program_pid=$wine_pid
main=$(wait_for_window "$MAIN_CAPTION")
activate "$main"
xdotool type --delay 30 "Will it rain?"
xdotool key Tab Tab
xdotool type --delay 30 "Ann"
xdotool key alt+a             # asks; the answer shows, the question empties
wait_for "the new record" "$deadline" lines 4
xdotool key shift+Tab shift+Tab
xdotool type --delay 30 "Will the sun shine tomorrow?"
change_dpi Tmain
shoot "$main" main

xdotool key alt+v p
predictions=$(wait_for_window "$PREDICTIONS_CAPTION")
change_dpi Tpredictions
shoot "$predictions" predictions

activate "$main"
xdotool key alt+h a
about=$(wait_for_window "$ABOUT_CAPTION")
change_dpi Taboutform1
shoot "$about" about
xdotool key Return            # closes the About window
wait_for "the About window to close" "$deadline" window_count "$ABOUT_CAPTION" 0

if [[ -n $dpi_change ]]; then
    activate "$main"
    xdotool key alt+f x
    wait_for "the program to end" "$deadline" ended "$program_pid"
    exit 0
fi

# A directory where the log should be: the next save is refused.
rm "$log"
mkdir "$log"
expect_error_box=true
activate "$main"
xdotool key alt+a
wait_for "the error box" "$deadline" window_count "$MAIN_CAPTION" 2
box=$(windows "$MAIN_CAPTION" | grep -vx "$main")
shoot "$box" error
xdotool key Return
wait_for "the error box to close" "$deadline" window_count "$MAIN_CAPTION" 1
expect_error_box=false

activate "$main"
xdotool key alt+f x
wait_for "the program to end" "$deadline" ended "$program_pid"
