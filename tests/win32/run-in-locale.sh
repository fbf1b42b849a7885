#!/usr/bin/env bash
# Runs a Windows program under Wine in the given Unix locale, in a Wine prefix
# of its own made in that locale. Wine gives a prefix the regional settings of
# the locale it was made in and keeps them, so a program run in a prefix made
# in another locale reads that locale's date settings. The prefix, Wine's
# other files (in TMPDIR) and its server go when the program ends, also on
# failure.
#
#   run-in-locale.sh LOCALE WINE PROGRAM [ARGUMENT...]
set -euo pipefail
locale=$1 wine=$2
shift 2

export LC_ALL=$locale WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
work=$(mktemp -d "${TMPDIR:-/tmp}/varolune-wine-$locale.XXXXXX")
export TMPDIR=$work WINEPREFIX=$work/prefix
mkdir "$WINEPREFIX"
server=$(dirname "$wine")/wineserver
trap '"$server" -k 2>/dev/null || true; "$server" -w 2>/dev/null || true; rm -rf "$work"' EXIT

"$wine" wineboot -i >/dev/null 2>&1
"$wine" "$@"
