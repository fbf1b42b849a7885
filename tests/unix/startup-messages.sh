#!/usr/bin/env bash
# What the program says on the standard error output when it cannot open its
# windows, each case in a child process of its own: no display at all; a
# Wayland display, or Wayland asked for, without Qt's Wayland plugin (a copy
# of the program whose qt.conf points Qt at a plugin directory that holds
# only the X platform plugin);
# the same display with the plugin; and a Wayland session whose plugin is
# missing but where an X display lets the windows open through it. Each run
# is bounded; the work directory and the X server go when the test ends
# (tests/support/desktop.sh).
#
#   startup-messages.sh PROGRAM
set -euo pipefail
program=$1
# shellcheck source=tests/support/desktop.sh
source "$(dirname "$0")/../support/desktop.sh"

desktop_begin startup-messages
work=$desktop_work
name=$(basename "$program")
mkdir -p "$work/bin" "$work/plugins/platforms" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/bin/$name"
printf '[Paths]\nPlugins=%s\n' "$work/plugins" >"$work/bin/qt.conf"
desktop_require qtpaths6
xcb=$(qtpaths6 --plugin-dir)/platforms/libqxcb.so
[[ -f $xcb ]] || desktop_fail "Qt's X platform plugin is not at $xcb"
ln -s "$xcb" "$work/plugins/platforms/"
without_plugin=$work/bin/$name
missing="$name: Qt's Wayland platform plugin is missing (install the package qt6-wayland)"

failures=0
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}

# expect TITLE LINE PROGRAM [VARIABLE=VALUE...]: the program, in an
# environment without a display but the variables given, ends with exit
# code 1 and says LINE, and only that.
expect() {
    local title=$1 line=$2 run=$3 status=0 said
    shift 3
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u QT_PLUGIN_PATH \
        -u QT_QPA_PLATFORM_PLUGIN_PATH XDG_RUNTIME_DIR="$work/runtime" "$@" timeout 60 "$run" 2>&1) || status=$?
    if [[ $status -ne 1 ]]; then
        fail "$title: exit code $status, not 1 (said: $said)"
    elif [[ $said != "$line" ]]; then
        fail "$title: said \"$said\", not \"$line\""
    else
        echo "ok    $title"
    fi
}

expect "no display at all" "$name: no display to open the windows on (DISPLAY is not set)" "$program"
expect "a Wayland display, no Wayland plugin" "$missing" "$without_plugin" WAYLAND_DISPLAY=wayland-gone
expect "a Wayland session, no Wayland plugin" "$missing" "$without_plugin" XDG_SESSION_TYPE=wayland \
    WAYLAND_DISPLAY=wayland-gone
expect "QT_QPA_PLATFORM=wayland, no Wayland plugin" "$missing" "$without_plugin" QT_QPA_PLATFORM=wayland
expect "QT_QPA_PLATFORM=wayland-egl;xcb, no Wayland plugin" "$missing" "$without_plugin" \
    "QT_QPA_PLATFORM=wayland-egl;xcb"
expect "a Wayland display that is not there, the plugin installed" \
    "$name: cannot open the Wayland display \"wayland-gone\" (DISPLAY is not set)" "$program" \
    WAYLAND_DISPLAY=wayland-gone
expect "QT_QPA_PLATFORM=xcb, no Wayland plugin" \
    "$name: cannot open a display through the Qt platform \"xcb\"" "$without_plugin" QT_QPA_PLATFORM=xcb \
    WAYLAND_DISPLAY=wayland-gone

# A Wayland session with an X display: the windows open through it, and
# the line about the plugin comes once Qt has settled on X. The program is
# then asked to quit, as a session that ends asks it.
desktop_xvfb 640 480
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$work/runtime" \
    "$without_plugin" 2>"$work/xwayland.log" &
pid=$!
desktop_track "$pid"
end=$((SECONDS + 60))
until grep -qxF "$missing" "$work/xwayland.log" || ! desktop_running "$pid" || ((SECONDS >= end)); do
    sleep 0.1
done
if grep -qxF "$missing" "$work/xwayland.log" && desktop_running "$pid"; then
    echo "ok    a Wayland session, no Wayland plugin, an X display: the windows open and the line says why on X"
else
    fail "a Wayland session, no Wayland plugin, an X display: $(cat "$work/xwayland.log")"
fi
kill -TERM "$pid" 2>/dev/null || true
status=0
desktop_wait "$pid" || status=$?
[[ $status -eq 0 ]] || fail "the program ended with exit code $status when asked to quit"

((failures == 0)) || exit 1
