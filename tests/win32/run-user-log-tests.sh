#!/usr/bin/env bash
# Runs the tests of the log in the real Windows directory (UserLogTest.cpp)
# under Wine, in a prefix of its own whose Windows directory this script
# makes unwritable, as Windows makes it for an ordinary user. Each run takes
# the suite made for the state the script left before it:
#   1. the directory writable, no log    OrdinaryUserWritableDirectory
#   2. unwritable, no log                OrdinaryUserLockedDirectory
#   3. unwritable, a read-only log in it OrdinaryUserLockedDirectoryWithLog
#   4. the same                          ElevatedUserLockedDirectoryWithLog
# An ordinary user is the tests started through run_limited.exe, with the
# token that is not elevated; an elevated user is Wine's own default. Root
# overrides file permissions: the server that opens files for Wine's
# processes is started without that capability. A run fails unless it passed
# at least one test. Every Wine command has a time bound that ends well
# within ctest's; the prefix, Wine's other files (in TMPDIR) and every
# process of the prefix go at the end, however the script ends.
#
#   run-user-log-tests.sh WINE TESTS LAUNCHER
set -euo pipefail
wine=$1 tests=$2 launcher=$3
server=$(dirname "$wine")/wineserver
deadline=$((SECONDS + 240))

export LC_ALL=C WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
work=$(mktemp -d "${TMPDIR:-/tmp}/varolune-user-log.XXXXXX")
export TMPDIR=$work WINEPREFIX=$work/prefix
windows=$WINEPREFIX/drive_c/windows
# The server first: it finds its prefix through a file there whose mode
# it checks, so nothing in the prefix is touched before it is gone.
finish() {
    "$server" -k 2>/dev/null || true
    timeout 30 "$server" -w 2>/dev/null || true
    chmod u+w "$windows" "$windows/varlun.txt" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

fail() { echo "run-user-log-tests: $*" >&2; exit 1; }
# bounded COMMAND...: runs it, stopped when the script's time is up.
bounded() {
    local left=$((deadline - SECONDS))
    ((left > 0)) || fail "out of time before: $*"
    timeout -k 5 "$left" "$@"
}

# run NAME SUITE [LAUNCHER]: runs the suite, through the launcher if given.
run() {
    local name=$1 suite=$2 out=$work/$2.log status=0
    shift 2
    echo "run-user-log-tests: $name"
    bounded "$wine" "$@" "$tests" --gtest_filter="$suite.*" >"$out" 2>&1 </dev/null || status=$?
    cat "$out"
    ((status != 124)) || fail "$name: stopped after running out of time"
    ((status == 0)) || fail "$name: exit status $status"
    grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$out" || fail "$name: no test of $suite ran"
}

mkdir "$WINEPREFIX"
if [[ $(id -u) -eq 0 ]]; then
    setpriv --bounding-set=-dac_override,-dac_read_search "$server" -p >"$work/server.log" 2>&1
else
    "$server" -p >"$work/server.log" 2>&1
fi
bounded "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; fail "wineboot failed"; }

run "an ordinary user, the Windows directory writable" OrdinaryUserWritableDirectory "$launcher"

chmod a-w "$windows"
run "an ordinary user, the Windows directory unwritable" OrdinaryUserLockedDirectory "$launcher"

chmod u+w "$windows"
printf 'Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\nZo\353 6/20/96 Question: Caf\351? Answer: Try again\r\n' \
    >"$windows/varlun.txt"
chmod a-w "$windows/varlun.txt" "$windows"
run "an ordinary user, a log in the unwritable Windows directory" OrdinaryUserLockedDirectoryWithLog "$launcher"
run "an elevated user, a log in the unwritable Windows directory" ElevatedUserLockedDirectoryWithLog
