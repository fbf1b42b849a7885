#!/usr/bin/env bash
# Runs the tests of the log in the real Windows directory (UserLogTest.cpp)
# under Wine, in a Wine prefix of its own (tests/support/desktop.sh) whose
# Windows directory this script makes unwritable, as Windows makes it for an
# ordinary user. Each run takes the suite made for the state the script left
# before it:
#   1. the directory writable, no log    OrdinaryUserWritableDirectory
#   2. unwritable, no log                OrdinaryUserLockedDirectory
#   3. unwritable, a read-only log in it OrdinaryUserLockedDirectoryWithLog
#   4. the same                          ElevatedUserLockedDirectoryWithLog
# An ordinary user is the tests started through run_limited.exe, with the
# token that is not elevated; an elevated user is Wine's own default. Root
# overrides file permissions, so the prefix's server, which opens files for
# Wine's processes, runs without that capability (the library does so). A
# run fails unless it passed at least one test. The runs share a time bound
# that ends well within ctest's. The prefix, Wine's other files (in TMPDIR)
# and every process of the prefix go at the end, however the script ends:
# Wine first, then the directories, which the library makes writable again
# to remove them.
#
#   run-user-log-tests.sh WINE TESTS LAUNCHER
set -euo pipefail
# shellcheck source=tests/support/desktop.sh
source "$(dirname "$0")/../support/desktop.sh"
WINE=$1
tests=$2 launcher=$3
deadline=$((SECONDS + 240))

desktop_begin user-log
export LC_ALL=C
desktop_wine_prefix
windows=$WINEPREFIX/drive_c/windows

# run NAME SUITE [LAUNCHER]: runs the suite, through the launcher if given,
# its output also in SUITE.log among the logs kept on failure.
run() {
    local name=$1 suite=$2 out=$desktop_work/$2.log status=0 left=$((deadline - SECONDS))
    shift 2
    desktop_say "$name"
    ((left > 0)) || desktop_fail "$name: out of time before it started"
    timeout -k 5 "$left" "$WINE" "$@" "$tests" --gtest_filter="$suite.*" >"$out" 2>&1 </dev/null &
    desktop_wait $! || status=$?
    cat "$out"
    ((status != 124)) || desktop_fail "$name: stopped after running out of time"
    ((status == 0)) || desktop_fail "$name: exit status $status"
    grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$out" || desktop_fail "$name: no test of $suite ran"
}

run "an ordinary user, the Windows directory writable" OrdinaryUserWritableDirectory "$launcher"

chmod a-w "$windows"
run "an ordinary user, the Windows directory unwritable" OrdinaryUserLockedDirectory "$launcher"

chmod u+w "$windows"
printf 'Ann 6/19/96 Question: Will it rain? Answer: Maybe\r\nZo\353 6/20/96 Question: Caf\351? Answer: Try again\r\n' \
    >"$windows/varlun.txt"
chmod a-w "$windows/varlun.txt" "$windows"
run "an ordinary user, a log in the unwritable Windows directory" OrdinaryUserLockedDirectoryWithLog "$launcher"
run "an elevated user, a log in the unwritable Windows directory" ElevatedUserLockedDirectoryWithLog
