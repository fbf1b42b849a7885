#!/usr/bin/env bash
# Runs a Windows program under Wine in the given Unix locale, in a Wine prefix
# of its own made in that locale (tests/support/desktop.sh). Wine gives a
# prefix the regional settings of the locale it was made in and keeps them,
# so a program run in a prefix made in another locale reads that locale's
# date settings. The prefix, Wine's other files (in TMPDIR), its server and
# every process of the prefix go when the program ends, also on failure; one
# that outlives Wine's server fails the run, named.
#
#   run-in-locale.sh LOCALE WINE PROGRAM [ARGUMENT...]
set -euo pipefail
locale=$1
# shellcheck source=tests/support/desktop.sh
source "$(dirname "$0")/../support/desktop.sh"
# The loader the build was made for (tests/support/wine); the library's
# server serves both.
WINE=$2
shift 2

desktop_begin "wine-$locale"
export LC_ALL=$locale
desktop_wine_prefix
desktop_run "$WINE" "$@"
