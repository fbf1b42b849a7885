#!/usr/bin/env bash
# Runs one window test on a private X server (Xvfb, on a free display) with a
# window manager (openbox), where windows are activated as on a desktop; the
# offscreen platform activates whatever asks at once. The throw-away desktop
# (tests/support/desktop.sh) starts and waits for both and stops them when
# the test ends, however it ends; when it fails, their logs stay in
# desktop-logs/ of the working directory.
#
#   run-with-wm.sh TEST-PROGRAM [ARGUMENTS...]
set -euo pipefail
# shellcheck source=tests/support/desktop.sh
source "$(dirname "$0")/../support/desktop.sh"

desktop_begin run-with-wm
desktop_xvfb 1280 1024
desktop_openbox
export QT_QPA_PLATFORM=xcb
desktop_run "$@"
