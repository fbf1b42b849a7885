#!/usr/bin/env bash
# Starts the Windows program (64-bit, under Wine) on a throw-away desktop
# (scripts/wine-desktop.sh), opens its three windows and its error box through
# the keyboard, and saves a PNG of each with its frame:
#
#   windows-main.png, windows-predictions.png, windows-about.png, windows-error.png
#
# With --scale 2 the screen is twice as large and has 192 pixels per inch
# (Wine's LogPixels) instead of 96, and the names end in @2x.
#
# Usage: scripts/windows-screenshots.sh [--scale N] [64-BIT BUILD] [OUTPUT DIRECTORY]
#   64-bit build      default: build-win64 (scripts/wine-tests.sh makes it)
#   output directory  default: docs/screenshots
#
# The error box is what a directory in the log's place gives: "File access
# denied." Nothing of the user's is touched: the log lives in the prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-desktop.sh
desktop_name=windows-screenshots

scale=1
if [[ ${1:-} == --scale ]]; then
    scale=${2:-}
    shift 2 || true
fi
[[ $scale =~ ^[1-9]$ ]] || desktop_fail "--scale takes a whole factor from 1 to 9"
suffix=
[[ $scale -eq 1 ]] || suffix=@${scale}x
build=${1:-build-win64}
out=${2:-docs/screenshots}
desktop_keep=$build/desktop-logs
list=$build/windows-files.txt
[[ -f $list ]] || desktop_fail "$list is missing: build the 64-bit program first (scripts/wine-tests.sh)"
program=$(sed -n 's/^program=//p' "$list")
[[ -f $program ]] || desktop_fail "$program is missing: build it first (scripts/wine-tests.sh)"
program_captions "$build"
command -v import >/dev/null || desktop_fail "import is missing (Debian package: imagemagick)"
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
shoot "$main" main

xdotool key alt+v p
shoot "$(wait_for_window "$PREDICTIONS_CAPTION")" predictions

activate "$main"
xdotool key alt+h a
shoot "$(wait_for_window "$ABOUT_CAPTION")" about
xdotool key Return            # closes the About window
wait_for "the About window to close" "$deadline" window_count "$ABOUT_CAPTION" 0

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
