#!/usr/bin/env bash
# Starts the program the way a desktop with a screen reader does, headless, and
# has screen_reader.py use it through the accessibility bus, on a throw-away
# desktop (tests/support/desktop.sh):
#   - a display of its own (Xvfb) with a window manager (openbox), which makes
#     the main window active, so that its focus is published;
#   - a private session bus, and on it Debian's real accessibility bus
#     launcher, which starts the bus and its registry;
#   - the program on the xcb platform with its accessibility always on, its
#     log in a temporary data directory, dates as m/d/yy (LC_ALL=C).
# Each helper is waited for until it is ready, and runs in a session of its
# own that is ended as a whole when the run ends, whether it passed or not;
# anything that outlives that fails the run. Nothing is left behind; the logs
# stay in desktop-logs/ of the working directory when the run failed.
#
# With "wayland" as the third argument the program runs as a native Wayland
# client instead, on a headless compositor (weston) with no X display, its
# Wayland requests logged (WAYLAND_DEBUG), which screen_reader.py reads for
# what X would show through the window properties: the app id and the box's
# parent. That compositor has no seat, so no window becomes active, and the
# program runs with Qt's compose input method (tests/unix/run-on-wayland.sh
# tells why).
#
# Usage: screen-reader.sh PROGRAM DESKTOP_ENTRY [wayland]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1 entry=$2 display=${3:-x11}
# shellcheck source=tests/support/desktop.sh
source "$here/../support/desktop.sh"

desktop_begin "screen-reader-$display"
[[ $display == wayland ]] || desktop_require xprop xwininfo
work=$desktop_work
mkdir -p "$work/data" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# Only what this run sets up is used: no bus, display or settings of the caller.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE WAYLAND_DISPLAY QT_ACCESSIBILITY \
      QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_STYLE_OVERRIDE XDG_DATA_HOME
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/config \
       XDG_CACHE_HOME=$work/home/cache

reader=(/usr/bin/python3 "$here/screen_reader.py")
if [[ $display == wayland ]]; then
    desktop_session_bus
    desktop_a11y_bus
    desktop_weston 1024 768
    desktop_say "Wayland display $WAYLAND_DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"
    XDG_DATA_HOME=$work/data LC_ALL=C LANG=C QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose WAYLAND_DEBUG=client \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
    pid=$!
    reader+=("$pid" "$work/data" "$entry" "$work/program.log")
else
    desktop_xvfb 1024 768
    desktop_session_bus
    desktop_a11y_bus
    desktop_openbox
    desktop_say "display $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"
    XDG_DATA_HOME=$work/data LC_ALL=C LANG=C QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$program" >"$work/program.log" 2>&1 &
    pid=$!
    reader+=("$pid" "$work/data" "$entry")
fi
desktop_track "$pid"
status=0
desktop_run timeout --foreground 200 "${reader[@]}" || status=$?
# A reader that got to its end has chosen File > Exit; the program must
# then end by itself, with exit code 0.
if [[ $status -eq 0 ]]; then
    for _ in $(seq 100); do desktop_running "$pid" || break; sleep 0.1; done
    if desktop_running "$pid"; then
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
exit "$status"
