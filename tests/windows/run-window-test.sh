#!/usr/bin/env bash
# Runs a window test program under Wine and passes on its output and exit
# status. The first window in a Wine prefix starts Wine's desktop process,
# which outlives the test by some seconds with the test's output still open,
# and ctest would wait for it: the output goes through a file instead.
#
#   run-window-test.sh WINE PROGRAM [ARGUMENT...]
set -uo pipefail
out=$(mktemp "${TMPDIR:-/tmp}/varolune-window-test.XXXXXX")
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
exit "$status"
