#!/usr/bin/env bash
# Starts the program the way a desktop with a screen reader does, headless, and
# has screen_reader.py use it through the accessibility bus:
#   - a display of its own (Xvfb) with a window manager (openbox), which makes
#     the main window active, so that its focus is published;
#   - a private session bus (dbus-run-session), and on it Debian's real
#     accessibility bus launcher, which starts the bus and its registry;
#   - the program on the xcb platform with its accessibility always on, its
#     log in a temporary data directory, dates as m/d/yy (LC_ALL=C).
# Everything started under the private session bus shares one process group,
# which is ended as a whole when the run ends, whether it passed or not;
# the display goes last. Nothing is left behind.
#
# Usage: screen-reader.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} == --inside-session ]]; then
    # Inside the private session bus: the accessibility bus, the window
    # manager, the program, and the reader.
    program=$2 entry=$3 work=$4
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
    launcher=$!
    # Each helper is waited for until it is ready, however long a busy
    # machine makes that (the test's TIMEOUT bounds it), and a helper that
    # died is reported at once.
    # Asked without starting it: the bus would start a launcher of its own.
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; do
        kill -0 "$launcher" 2>/dev/null || { echo "FAIL  the accessibility bus launcher ended:"; cat "$work/launcher.log"; exit 1; }
        sleep 0.1
    done
    # openbox runs its start-up command once it manages the screen; a window
    # mapped before that would be taken over without being made active.
    openbox --sm-disable --startup "touch $work/openbox.ready" >"$work/openbox.log" 2>&1 &
    openbox=$!
    until [[ -e $work/openbox.ready ]]; do
        kill -0 "$openbox" 2>/dev/null || { echo "FAIL  openbox ended:"; cat "$work/openbox.log"; exit 1; }
        sleep 0.1
    done
    XDG_DATA_HOME=$work/data LC_ALL=C LANG=C QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$program" >"$work/program.log" 2>&1 &
    pid=$!
    status=0
    timeout --foreground 200 /usr/bin/python3 "$here/screen_reader.py" "$pid" "$work/data" "$entry" || status=$?
    # A reader that got to its end has chosen File > Exit; the program must
    # then end by itself, with exit code 0.
    if [[ $status -eq 0 ]]; then
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then
            echo "FAIL  the program did not end after File > Exit"
            status=1
        else
            program_status=0
            wait "$pid" || program_status=$?
            if [[ $program_status -ne 0 ]]; then
                echo "FAIL  the program ended with status $program_status after File > Exit"
                status=1
            fi
        fi
    fi
    if [[ $status -ne 0 ]]; then
        echo "--- program output"; cat "$work/program.log"
    fi
    exit "$status"
fi

program=$1 entry=$2
for tool in Xvfb openbox dbus-run-session dbus-send xprop xwininfo /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done

work=$(mktemp -d)
xvfb=
session=
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
    local status=$?
    if [[ -n $session ]]; then
        kill -TERM -- "-$session" 2>/dev/null || true
        for _ in $(seq 50); do pgrep -g "$session" >/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$session" 2>/dev/null || true
        for _ in $(seq 20); do pgrep -g "$session" >/dev/null || break; sleep 0.1; done
        wait "$session" 2>/dev/null || true
    fi
    if [[ -n $xvfb ]]; then
        kill -TERM "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
    # Nothing of this run may outlive it.
    local left
    left=$( { [[ -n $session ]] && pgrep -a -g "$session"; [[ -n $xvfb ]] && ps -o pid=,args= -p "$xvfb"; } || true)
    if [[ -n $left ]]; then
        echo "FAIL  left running after the run:"
        echo "$left"
        status=1
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$work/data" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# Only what this run sets up is used: no bus, display or settings of the caller.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE WAYLAND_DISPLAY QT_ACCESSIBILITY \
      QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_STYLE_OVERRIDE XDG_DATA_HOME
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/config \
       XDG_CACHE_HOME=$work/home/cache

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
until [[ -s $work/display ]]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "FAIL  Xvfb ended:"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# setsid makes the session bus and all it starts one process group, whose id
# is the pid of setsid itself (a background job of a script is no group
# leader, so setsid does not fork).
setsid dbus-run-session -- "$here/screen-reader.sh" --inside-session "$program" "$entry" "$work" &
session=$!
echo "session process group $session, display $DISPLAY (Xvfb $xvfb)"
status=0
wait "$session" || status=$?
exit "$status"
