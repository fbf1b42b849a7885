#!/usr/bin/env bash
# Runs one window test on a private X server (Xvfb, on a free display) with a
# window manager (openbox), where windows are activated as on a desktop; the
# offscreen platform activates whatever asks at once. Both are stopped when
# the test ends, however it ends.
#
#   run-with-wm.sh TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail

for program in Xvfb openbox; do
    if ! command -v "$program" >/dev/null; then
        echo "run-with-wm.sh: $program is missing (scripts/deps.sh --test installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
pids=()
stop() {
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

# started NAME TEST FILE: waits until `test TEST FILE` holds, however long a
# busy machine makes that (the test's TIMEOUT bounds it); says at once that
# NAME did not start, with its log, when it ended before.
started() {
    until test "$2" "$3"; do
        kill -0 "${pids[-1]}" 2>/dev/null || {
            echo "run-with-wm.sh: $1 did not start:" >&2
            cat "$work/$1.log" >&2
            exit 1
        }
        sleep 0.1
    done
}

# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/Xvfb.log" &
pids+=($!)
started Xvfb -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

# openbox runs its start-up command once it manages the screen.
HOME="$work" openbox --sm-disable --startup "touch $work/openbox.ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
started openbox -e "$work/openbox.ready"

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
