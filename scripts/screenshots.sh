#!/usr/bin/env bash
# Starts the program on a virtual X display (Xvfb, with openbox drawing the
# window frames when it is installed; tests/support/desktop.sh), opens its three windows and an error
# box through the keyboard, and saves a PNG of each with its frame:
#
#   main.png, predictions.png, about.png, error.png
#
# With --scale N the program runs with QT_SCALE_FACTOR=N on a screen N times
# as large, and the names end in @Nx (main@2x.png, ...).
#
# Usage: scripts/screenshots.sh [--scale N] [program] [output directory]
#   program           default: build/quenwick-varolune, else build-ui/quenwick-varolune
#   output directory  default: docs/screenshots
#
# Needs Xvfb, xdotool and ImageMagick's import (Debian: xvfb xdotool
# imagemagick; openbox is optional). Nothing of the user's is touched: the
# prediction log lives in a temporary directory for the run.
set -euo pipefail

cd "$(dirname "$0")/.."
scale=1
if [[ ${1:-} == --scale ]]; then
    scale=${2:-}
    shift 2 || true
fi
if [[ ! $scale =~ ^[1-9]$ ]]; then
    echo "screenshots: --scale takes a whole factor from 1 to 9" >&2
    exit 1
fi
suffix=
[[ $scale -eq 1 ]] || suffix=@${scale}x
program=${1:-}
if [[ -z $program ]]; then
    for candidate in build/quenwick-varolune build-ui/quenwick-varolune; do
        if [[ -x $candidate ]]; then program=$candidate; break; fi
    done
fi
out=${2:-docs/screenshots}
if [[ -z $program || ! -x $program || ! -f $(dirname "$program")/form-captions.txt ]]; then
    echo "screenshots: build the program first (cmake -S . -B build -G Ninja && cmake --build build)" >&2
    exit 1
fi
for tool in xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshots: $tool is missing (Debian packages: xvfb xdotool imagemagick)" >&2
        exit 1
    fi
done
mkdir -p "$out"

# A display of our own, with openbox drawing the frames when it is there
# (tests/support/desktop.sh); its logs stay beside the program when this fails.
# shellcheck source=tests/support/desktop.sh
source tests/support/desktop.sh
desktop_keep=$(dirname "$program")/desktop-logs
desktop_begin screenshots
work=$desktop_work
desktop_xvfb $((1024 * scale)) $((768 * scale))
unset QT_QPA_PLATFORM QT_AUTO_SCREEN_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
export QT_SCALE_FACTOR=$scale
if command -v openbox >/dev/null; then
    desktop_openbox
else
    echo "screenshots: openbox not installed; the windows will have no frames" >&2
fi

# A short log for the predictions window; dates as m/d/yy.
export XDG_DATA_HOME=$work/data LC_ALL=C
mkdir -p "$XDG_DATA_HOME"
printf '%s\r\n' \
    "Ann 6/19/96 Question: Will it rain? Answer: Maybe" \
    "Bo 6/19/96 Question: Shall I take the bus? Answer: Yes" \
    " 6/20/96 Question: Is the cat asleep? Answer: Try again" >"$XDG_DATA_HOME/varlun.txt"

"$program" >"$work/program.log" 2>&1 &
desktop_track $!

# The window that has the given title exactly, once it is there.
window() { xdotool search --sync --onlyvisible --name "^$1\$" | tail -n 1; }

# Saves the window with its frame once two captures in a row show the same
# pixels (it has drawn itself), within 30 s.
shoot() {
    local previous='' now tries
    for ((tries = 0; ; tries++)); do
        if ((tries == 150)); then
            echo "screenshots: \"$2\" did not finish drawing within 30 s" >&2
            exit 1
        fi
        import -frame -window "$1" "ppm:$work/shot.ppm"
        now=$(md5sum <"$work/shot.ppm")
        [[ $now != "$previous" ]] || break
        previous=$now
        sleep 0.2
    done
    convert "$work/shot.ppm" -strip "png:$out/$2$suffix.png"
    echo "screenshots: $out/$2$suffix.png"
}

# The windows' captions, as the build read them from the forms.
captions=$(dirname "$program")/form-captions.txt
caption() { sed -n "s/^$1=//p" "$captions"; }
main=$(window "$(caption Tmain)")
xdotool windowactivate --sync "$main"
xdotool type --delay 40 "Will it rain?"
xdotool key Tab Tab
xdotool type --delay 40 "Ann"
# Alt+A presses the button as a click does, which asks a moment later: the
# answer shows, the question empties and the prediction is saved. What is
# typed before that would be emptied with the question, so the next keys wait
# for the saved line.
log_lines() { wc -l <"$XDG_DATA_HOME/varlun.txt"; }
asked=$(($(log_lines) + 1))
xdotool key alt+a
for ((tries = 0; $(log_lines) < asked; tries++)); do
    if ((tries == 100)); then
        echo "screenshots: Ask saved no prediction within 10 s; see $XDG_DATA_HOME/varlun.txt" >&2
        exit 1
    fi
    sleep 0.1
done
saved=$(tail -n 1 "$XDG_DATA_HOME/varlun.txt")
if [[ $saved != "Ann "*" Question: Will it rain? Answer: "* ]]; then
    echo "screenshots: the keys did not reach the fields as typed; saved: $saved" >&2
    exit 1
fi
xdotool key shift+Tab shift+Tab
xdotool type --delay 40 "Will the sun shine tomorrow?"
shoot "$main" main

xdotool key alt+v p
shoot "$(window "$(caption Tpredictions)")" predictions

xdotool windowactivate --sync "$main"
xdotool key alt+h a
about=$(window "$(caption Taboutform1)")
shoot "$about" about
xdotool key Return            # closes the About window

# A directory where the log should be: the next save is refused.
rm "$XDG_DATA_HOME/varlun.txt"
mkdir "$XDG_DATA_HOME/varlun.txt"
xdotool windowactivate --sync "$main"
xdotool key alt+a
for ((tries = 0; ; tries++)); do
    box=$(xdotool getactivewindow)
    [[ $box == "$main" ]] || break
    if ((tries == 100)); then
        echo "screenshots: no error box within 10 s of a refused save" >&2
        exit 1
    fi
    sleep 0.1
done
shoot "$box" error
xdotool key Return
