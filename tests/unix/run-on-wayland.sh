#!/usr/bin/env bash
# Runs one window test as a native Wayland client of a private headless
# compositor (weston), with no X display. The throw-away desktop
# (tests/support/desktop.sh) starts and waits for weston and stops it when the
# test ends, however it ends; when it fails, its log stays in desktop-logs/
# of the working directory.
#
# weston's headless backend has no input devices, hence no seat: no window
# is ever made active there, and Qt's Wayland input method, which asks the
# seat for its text input, fails on the first click into a text field. The
# test runs with Qt's compose input method instead, which needs no seat.
#
#   run-on-wayland.sh TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail
# shellcheck source=tests/support/desktop.sh
source "$(dirname "$0")/../support/desktop.sh"

desktop_begin run-on-wayland
desktop_weston 1280 1024
export QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose
desktop_run "$@"
