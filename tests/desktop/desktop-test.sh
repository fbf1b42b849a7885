#!/usr/bin/env bash
# Tests the throw-away desktop (tests/support/desktop.sh) with its real
# helpers. Each case is a small script that sources it and uses it as a stage
# does; from outside, the case is then held to what it should have said and
# to the end it should have had: its exit status, no process of it left (all
# carry a mark in their environment), its work directory gone, its logs kept
# exactly when it failed.
#
#   desktop-test.sh LIBRARY helpers   Xvfb, openbox, weston, the waits, the
#                                     logs
#   desktop-test.sh LIBRARY wine      a Wine prefix and what outlives it
#                                     (77, skipped, without Wine)
set -euo pipefail
library=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
group=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/desktop-test.XXXXXX")
# marked CASE: "PID command line" of the processes that carry the case's mark.
marked() {
    local files file pid
    files=$(grep -lsxzF "VAROLUNE_DESKTOP_TEST_MARK=$1" /proc/[0-9]*/environ) || true
    for file in $files; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [[ -r /proc/$pid/cmdline ]] && echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
    done
}
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
    local dir pids end=$((SECONDS + 30))
    for dir in "$work"/*/; do
        # A Wine program whose server is killed may start a new one.
        while pids=$(marked "${dir%/}" | cut -d ' ' -f 1) && [[ -n $pids ]] && ((SECONDS < end)); do
            # shellcheck disable=SC2086  # one pid a word
            kill -KILL $pids 2>/dev/null || true
            sleep 0.1
        done
    done
    # A case may have left a directory it made read-only.
    chmod -R u+rwX "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

failed=0 case_failed=0
bad() {
    echo "FAIL  $name: $*"
    failed=1 case_failed=1
}
# end_case: the verdict on the case, with what it said when it failed.
end_case() {
    if [[ $case_failed -eq 0 ]]; then
        echo "ok    $name"
    else
        sed 's/^/      | /' "$dir/err"
    fi
}

# run_case NAME STATUS BOUND [--term | --unprivileged]: runs the case script
# that is read from stdin, after the library has been sourced and
# desktop_begin called, with the patience in $patience, for at most BOUND
# seconds, in the directory $dir (also its mark), then checks that it ended
# with STATUS and left nothing. With --term it gets TERM once it has made the
# file $dir/ready; with --unprivileged it cannot override file permissions,
# not even as root. What it said is in $err; end_case gives the verdict once
# all is checked.
run_case() {
    name=$1 case_failed=0
    local status=$2 bound=$3 term=${4:-} as=()
    [[ $term != --unprivileged || $(id -u) -ne 0 ]] || as=(setpriv --bounding-set=-dac_override,-dac_read_search)
    dir=$work/$1
    mkdir -p "$dir/tmp"
    {
        echo "set -euo pipefail"
        echo "library='$library'"
        echo "source '$library'"
        echo "desktop_begin $name"
        cat
    } >"$dir/script.sh"
    local pid actual=0
    VAROLUNE_DESKTOP_TEST_MARK=$dir VAROLUNE_DESKTOP_LOGS=$dir/keep VAROLUNE_DESKTOP_PATIENCE=$patience \
        TMPDIR=$dir/tmp timeout -k 10 "$bound" "${as[@]}" bash "$dir/script.sh" >"$dir/out" 2>"$dir/err" &
    pid=$!
    if [[ $term == --term ]]; then
        while [[ ! -e $dir/ready ]] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
        [[ -e $dir/ready ]] || bad "ended before it was ready to be stopped"
        # The case's shell, not timeout, which would pass TERM on as well.
        pkill -TERM -P "$pid" -x bash || bad "no shell to stop"
    fi
    wait "$pid" || actual=$?
    err=$(cat "$dir/err")
    [[ $actual -ne 124 && $actual -ne 137 ]] || bad "did not end within $bound s"
    [[ $actual -eq $status ]] || bad "ended with $actual, not $status"
    # Processes killed at the very end may take a moment to go.
    local left end=$((SECONDS + 10))
    while left=$(marked "$dir") && [[ -n $left ]] && ((SECONDS < end)); do sleep 0.1; done
    [[ -z $left ]] || bad "left running: $left"
    [[ -z $(ls -A "$dir/tmp") ]] || bad "left in the temporary directory: $(ls -A "$dir/tmp")"
    local kept
    kept=$(find "$dir/keep" -name '*.log' -printf '%f ' 2>/dev/null || true)
    if [[ $status -eq 0 ]]; then
        [[ -z $kept ]] || bad "kept logs although it passed: $kept"
    else
        [[ -n $kept ]] || bad "kept no logs although it failed"
    fi
}
# said TEXT: the case said that (an extended regular expression), on stderr.
said() { grep -Eq -- "$1" <<<"$err" || bad "did not say /$1/"; }
# kept LOG: that log was kept.
kept() { [[ -n $(find "$dir/keep" -name "$1" 2>/dev/null) ]] || bad "did not keep $1"; }

# A patience far beyond each case's bound: a wait that is not cut short by a
# dead helper shows as a case that did not end.
patience=600

if [[ $group == helpers ]]; then
    # The helper that dies is named at once, with the end of its log: here
    # openbox, which finds another window manager on the screen.
    run_case openbox-dies 1 60 <<'CASE'
desktop_xvfb 640 480
desktop_helper other-wm env HOME="$desktop_work" openbox --sm-disable --startup "touch '$desktop_work/other'"
desktop_ready other-wm test -e "$desktop_work/other"
desktop_openbox
CASE
    said '^openbox-dies: openbox ended \(exit status [0-9]+\)'
    said 'A window manager is already running'
    kept openbox.log
    end_case

    # A display that goes while the window manager is awaited is named:
    # every helper is watched, not only the one awaited.
    run_case xvfb-dies 1 60 <<'CASE'
desktop_xvfb 640 480
kill -KILL "${desktop_helpers[0]}"
while desktop_running "${desktop_helpers[0]}"; do sleep 0.1; done
desktop_openbox
CASE
    said '^xvfb-dies: Xvfb ended \(exit status 137\)'
    kept Xvfb.log
    end_case

    # A helper that lives but never gets ready: the wait ends after the
    # patience, showing what the helper's processes do and who else uses the
    # display.
    patience=2
    run_case never-ready 1 60 <<'CASE'
desktop_xvfb 640 480
sleep 700 &
desktop_track $!
desktop_helper sleeper sleep 600
desktop_ready sleeper false
CASE
    said '^never-ready: sleeper was not ready after 2 s'
    said '^ *[0-9]+ +S.* sleep 600$'
    said '^[0-9]+ sleep 700$'
    end_case
    patience=600

    run_case passes 0 60 <<'CASE'
desktop_xvfb 640 480
desktop_openbox
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
CASE
    end_case

    run_case fails 3 60 <<'CASE'
desktop_xvfb 640 480
desktop_openbox
exit 3
CASE
    kept Xvfb.log
    kept openbox.log
    said '^fails: the logs are kept in '
    end_case

    # Stopped while it runs something in the foreground.
    run_case stopped 143 60 --term <<'CASE'
desktop_xvfb 640 480
desktop_openbox
touch "$VAROLUNE_DESKTOP_TEST_MARK/ready"
desktop_run sleep 600
CASE
    kept openbox.log
    end_case

    # A directory made read-only in the work directory, with a file in it (as
    # the user-log test leaves the prefix's Windows directory): the work
    # directory goes all the same, and the run passes.
    run_case read-only-work 0 60 --unprivileged <<'CASE'
mkdir -p "$desktop_work/prefix/drive_c/windows"
echo log >"$desktop_work/prefix/drive_c/windows/varlun.txt"
chmod a-w "$desktop_work/prefix/drive_c/windows/varlun.txt" "$desktop_work/prefix/drive_c/windows"
CASE
    end_case

    # Its output gone (the reader of the pipe ended), the next word it says
    # ends it; what the end says goes to what is left.
    run_case output-gone 141 60 <<'CASE'
desktop_xvfb 640 480
exec 1> >(exec head -c 0)
wait $!
desktop_say "nobody reads this"
CASE
    kept Xvfb.log
    said '^output-gone: the logs are kept in '
    end_case

    # weston: a Wayland client reaches it, and sees no X display; a weston
    # that ends before it is ready is named at once, its log kept (here one
    # put before the real one on the PATH, which fails as a weston that
    # cannot start does).
    if command -v weston >/dev/null; then
        run_case weston-passes 0 60 <<'CASE'
desktop_weston 640 480
[[ -z ${DISPLAY:-} && -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]]
weston-info >"$desktop_work/globals" 2>/dev/null
grep -q "'wl_compositor'" "$desktop_work/globals"
CASE
        end_case

        run_case weston-fails 3 60 <<'CASE'
desktop_weston 640 480
exit 3
CASE
        kept weston.log
        end_case

        run_case weston-dies 1 60 <<'CASE'
mkdir "$desktop_work/bin"
printf '#!/bin/sh\necho "fatal: this weston cannot start" >&2\nexit 1\n' >"$desktop_work/bin/weston"
chmod +x "$desktop_work/bin/weston"
PATH=$desktop_work/bin:$PATH desktop_weston 640 480
CASE
        said '^weston-dies: weston ended \(exit status 1\); see weston.log'
        said 'fatal: this weston cannot start'
        kept weston.log
        end_case
    else
        echo "skipped: the weston cases (scripts/deps.sh --test installs weston)"
    fi
elif [[ $group == wine ]]; then
    # shellcheck source=tests/support/desktop.sh
    if ! (source "$library" && [[ -x $WINE && -x $WINESERVER ]]); then
        echo "skipped: no Wine (scripts/deps.sh --test installs it)"
        exit 77
    fi
    # A Windows program that waits for a key until its input ends (this
    # shell keeps the input open), and how to find it and the prefix's server
    # without the library.
    wine_program=$(cat <<'CASE'
export LC_ALL=C
desktop_wine_prefix
# of_prefix TEXT: the pids of the prefix's processes whose command line has TEXT.
of_prefix() {
    local file pid
    for file in $(env -u WINEPREFIX grep -lsxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ); do
        pid=${file//[^0-9]/}
        [[ $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") != *"$1"* ]] || echo "$pid"
    done
}
mkfifo "$desktop_work/keys"
exec 4<>"$desktop_work/keys"
"$WINE" cmd /c pause <"$desktop_work/keys" >"$desktop_work/cmd.log" 2>&1 &
until [[ -n $(of_prefix "cmd.exe /c pause") ]]; do sleep 0.1; done
# orphan_program: the program stopped, then its server killed: it keeps
# running, as a Wine program did whose server had gone, and only its
# environment tells to which prefix it belongs. Its pid goes to the mark.
orphan_program() {
    local program server
    program=$(of_prefix "cmd.exe /c pause")
    echo "$program" >"$VAROLUNE_DESKTOP_TEST_MARK/program"
    kill -STOP "$program"
    # Debian's server script execs the server itself (wineserver64 or 32).
    server=$(of_prefix wineserver)
    [[ -n $server ]]
    kill -KILL "$server"
}
CASE
)
    # said_orphan_ended: the case named the program it orphaned among the
    # processes that outlived Wine's server.
    said_orphan_ended() {
        said "^$name: these processes of its Wine prefixes outlived Wine's server and were ended:"
        local program
        program=$(cat "$work/$name/program" 2>/dev/null || true)
        [[ -n $program ]] || bad "the case did not say which program it stopped"
        said "^$program C:.*cmd\.exe /c pause\$"
    }
    # Still running at the end: Wine's server ends it, and that is no fault.
    run_case wine-orderly 0 300 <<<"$wine_program"
    if grep -q 'outlived' <<<"$err"; then bad "named processes that Wine's server ended"; fi
    end_case

    # A program whose server has gone is named and ended, and the run fails.
    run_case wine-outlives-server 1 300 < <(echo "$wine_program"; echo orphan_program)
    said_orphan_ended
    end_case

    # Stopped while Wine makes the prefix: the prefix goes, and what the end
    # says reaches the stage's own output, not a log.
    run_case wine-stopped 143 300 --term <<'CASE'
export LC_ALL=C
(until [[ -e $desktop_work/prefix/drive_c ]]; do sleep 0.1; done; touch "$VAROLUNE_DESKTOP_TEST_MARK/ready") &
desktop_wine_prefix
desktop_run sleep 600
CASE
    said '^wine-stopped: the logs are kept in '
    kept wineboot.log
    end_case

    # Stopped while a program of the prefix has lost its server (as one that
    # wineboot was starting when TERM came): the program is named and ended,
    # and the run still ends as stopped, not as one that merely left it.
    run_case wine-stopped-straggler 143 300 --term < <(echo "$wine_program"; cat <<'CASE'
orphan_program
touch "$VAROLUNE_DESKTOP_TEST_MARK/ready"
desktop_run sleep 600
CASE
)
    said_orphan_ended
    end_case

    # A test that made a prefix of its own under the stage's TMPDIR and was
    # killed (as ctest kills one that overran its time) leaves that prefix's
    # server and services running: the stage ends them and names them.
    run_case wine-killed-test 1 300 <<'CASE'
export LC_ALL=C
desktop_wine_prefix
bash -c 'source "$0"; desktop_begin killed-test; desktop_wine_prefix; kill -KILL $$' "$library" || true
CASE
    said "^wine-killed-test: these processes of its Wine prefixes outlived Wine's server and were ended:"
    said '^[0-9]+ [^ ]*wineserver'
    end_case
else
    echo "usage: desktop-test.sh LIBRARY helpers|wine" >&2
    exit 2
fi
exit "$failed"
