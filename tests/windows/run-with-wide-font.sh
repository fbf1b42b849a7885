#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix of its own whose font
# mapper gives "MS Sans Serif", the windows' font, a wider face: DejaVu Sans
# (a font substitute in the prefix's registry), as a system without that
# font may. Wine reads the substitutes when a program starts. The prefix,
# Wine's other files (in TMPDIR), its server and every process of the prefix
# go when the program ends, also on failure (tests/support/desktop.sh).
#
#   run-with-wide-font.sh WINE PROGRAM [ARGUMENT...]
set -euo pipefail
# shellcheck source=tests/support/desktop.sh
source "$(dirname "$0")/../support/desktop.sh"
# The loader the build was made for (tests/support/wine); the library's
# server serves both.
WINE=$1
shift
fc-list -q 'DejaVu Sans' || desktop_fail "DejaVu Sans is missing (Debian package: fonts-dejavu-core)"

desktop_begin wine-wide-font
desktop_wine_prefix
timeout "$desktop_patience" "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'MS Sans Serif' /d 'DejaVu Sans' /f >>"$desktop_work/reg.log" 2>&1 ||
    desktop_fail "the font substitute was not written; see reg.log"
desktop_run "$WINE" "$@"
