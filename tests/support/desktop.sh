# shellcheck shell=bash
# A throw-away desktop for every stage and test that needs a display or Wine:
# Xvfb on a free display, openbox, a private session bus with the
# accessibility bus on it, a Wine prefix with its server. Sourced, not run:
#
#   source tests/support/desktop.sh
#   desktop_begin NAME        a work directory ($desktop_work), the traps
#   desktop_xvfb W H          Xvfb on a free display of W x H; DISPLAY exported
#   desktop_openbox           openbox managing that display
#   desktop_session_bus       a private session bus; DBUS_SESSION_BUS_ADDRESS
#   desktop_a11y_bus          the accessibility bus on it (at-spi-bus-launcher)
#   desktop_wine_prefix       a Wine prefix made in the current locale, its
#                             server started; WINEPREFIX and TMPDIR exported
#   desktop_weston W H        weston, a Wayland compositor, on its headless
#                             backend with one output of W x H, in a runtime
#                             directory of its own; WAYLAND_DISPLAY and
#                             XDG_RUNTIME_DIR exported, DISPLAY unset
#
# One readiness rule: each helper is waited for until it gives its own sign
# of being ready (Xvfb writes its display number to -displayfd, openbox runs
# its --startup command, the bus daemon prints its address, the launcher owns
# org.a11y.Bus, weston runs its autolaunch program); a helper that has ended
# before fails the desktop at once, named, and no wait lasts more than
# $desktop_patience seconds (from VAROLUNE_DESKTOP_PATIENCE, default 120; the
# caller may set it after sourcing). A busy shared machine can make any
# helper slow, so the default is generous; a dead helper costs no waiting at
# all.
#
# Each helper runs in a session of its own (setsid), which holds what it
# starts, its output in $desktop_work/NAME.log. When the shell exits, however
# it ends (EXIT, or TERM, INT, HUP, or PIPE when its output has gone),
# desktop_end takes it all down
# (desktop_teardown does the same at once, for a caller that goes on):
#   1. what desktop_run runs and the processes handed to desktop_track
#      (TERM, then KILL after $desktop_grace seconds);
#   2. Wine's server is told to end its programs and itself (wineserver -k,
#      then -w), each within the patience;
#   3. any process still carrying that prefix in its environment, or another
#      one in the work directory (as a test makes under TMPDIR), is ended and
#      named, whatever its name, unless it ends by itself within the grace,
#      and a run that had passed fails with 1 (one already failing, or
#      stopped while Wine was busy, keeps its own status, such as 143 for
#      TERM, which tells more): WINEPREFIX in /proc/PID/environ
#      is all that tells, and a Wine program whose server has gone keeps
#      running for ever;
#   4. each helper's session, the last started first (TERM, then KILL after
#      the grace); a process that outlives even KILL is named and fails the
#      run;
#   5. on failure the logs (*.log in the work directory) are kept in a new
#      directory under $desktop_keep (from VAROLUNE_DESKTOP_LOGS, else what
#      the caller set, else ./desktop-logs) and their last lines printed;
#   6. the work directory goes, also what a test made read-only in it (as
#      the user-log test makes the prefix's Windows directory); a run whose
#      directory cannot be removed fails, naming it.
#
# Also: desktop_helper, desktop_ready and desktop_track for what a caller
# starts itself, desktop_run and desktop_wait (a command in the foreground
# that signals still interrupt), desktop_check_helpers, desktop_running,
# desktop_fail, desktop_say.
#
# Not done here: what runs on the desktop and waiting for its states (the
# callers; scripts/wine-desktop.sh for the Windows program).

# Wine's 64-bit loader as the tests start it (tests/support/wine), the 32-bit
# one for a prefix for 32-bit Windows (WINEARCH=win32), and its server, which
# is Debian's one for both loaders (all from the i386 root that
# VAROLUNE_WINE_ROOT names, if it names one: scripts/i386-root.sh).
WINE=$(cd "$(dirname "${BASH_SOURCE[0]}")/wine" && pwd)/wine64
[[ ${WINEARCH:-} != win32 ]] || WINE=${WINE%64}
WINESERVER=$(dirname "$WINE")/wineserver
desktop_patience=${VAROLUNE_DESKTOP_PATIENCE:-120}
# How long what is being ended may take to go by itself: a process that has
# been signalled ends in far less on any machine.
desktop_grace=5
desktop_keep=${desktop_keep:-}
desktop_name=${desktop_name:-desktop}
desktop_work=
desktop_prefix=

desktop_say() { echo "$desktop_name: $*"; }

desktop_fail() {
    echo "$desktop_name: $*" >&2
    exit 1
}

# desktop_require TOOL...: fails naming the first tool that is missing.
desktop_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || desktop_fail "$tool is missing (scripts/deps.sh --test installs it)"
    done
}

# desktop_running PID: whether that process still runs (a child that has
# ended but was not waited for yet does not).
desktop_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

# desktop_begin NAME: the work directory and the traps that end it all.
desktop_begin() {
    desktop_name=$1
    [[ $desktop_patience =~ ^[1-9][0-9]*$ ]] ||
        desktop_fail "the patience must be a whole number of seconds, not \"$desktop_patience\""
    desktop_keep=${VAROLUNE_DESKTOP_LOGS:-${desktop_keep:-desktop-logs}}
    [[ $desktop_keep == /* ]] || desktop_keep=$PWD/$desktop_keep
    desktop_helpers=() desktop_helper_names=() desktop_pids=()
    desktop_foreground='' desktop_prefix='' desktop_ended=false
    desktop_shell=$BASHPID
    desktop_work=$(mktemp -d "${TMPDIR:-/tmp}/varolune-$desktop_name.XXXXXX")
    trap desktop_end EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 141' PIPE
    trap 'exit 143' TERM
}

# desktop_helper NAME COMMAND...: starts COMMAND in the background in a
# session of its own, its output in $desktop_work/NAME.log; its pid (which is
# the session's id) in $desktop_helper_pid. Redirections on the call reach
# the command (desktop_helper X cmd 3>file).
desktop_helper() {
    local name=$1
    shift
    # A background job of a script leads no process group, so setsid makes
    # the new session in this very process, and the pid stays the command's.
    setsid "$@" >>"$desktop_work/$name.log" 2>&1 </dev/null &
    desktop_helper_pid=$!
    desktop_helpers+=("$desktop_helper_pid")
    desktop_helper_names+=("$name")
}

# desktop_track PID: a process of the caller's to end with the desktop.
desktop_track() { desktop_pids+=("$1"); }

# desktop_check_helpers: fails naming the first helper that has ended, with
# its exit status (which only the shell that started it can know).
desktop_check_helpers() {
    local i status how
    for i in "${!desktop_helpers[@]}"; do
        desktop_running "${desktop_helpers[i]}" && continue
        how=ended
        if [[ $BASHPID == "$desktop_shell" ]]; then
            status=0
            wait "${desktop_helpers[i]}" 2>/dev/null || status=$?
            how="ended (exit status $status)"
        fi
        desktop_fail "${desktop_helper_names[i]} $how; see ${desktop_helper_names[i]}.log"
    done
}

# desktop_ready NAME COMMAND...: waits until COMMAND succeeds, the sign that
# the helper NAME is ready; fails at once when any helper has ended, and
# after $desktop_patience seconds showing what NAME's processes are doing
# and which processes use the display (one left from an earlier run, that
# had the same display number, can hold it).
desktop_ready() {
    local name=$1 i session=0
    shift
    for i in "${!desktop_helper_names[@]}"; do
        [[ ${desktop_helper_names[i]} != "$name" ]] || session=${desktop_helpers[i]}
    done
    local end=$((SECONDS + desktop_patience))
    until "$@"; do
        desktop_check_helpers
        if ((SECONDS >= end)); then
            desktop_fail "$name was not ready after $desktop_patience s; its processes:
$(ps -o pid=,stat=,wchan:24=,etime=,args= --sid "$session" 2>/dev/null || echo "  (none)")
the processes whose environment names the display ${DISPLAY:-(none yet)}:
$(desktop_display_users)"
        fi
        sleep 0.1
    done
}

# desktop_display_users: "PID command line" of the processes with this
# DISPLAY in their environment.
desktop_display_users() {
    [[ -n ${DISPLAY:-} ]] || return 0
    local files file
    files=$(env -u DISPLAY grep -lsxzF "DISPLAY=$DISPLAY" /proc/[0-9]*/environ) || true
    for file in $files; do
        file=${file#/proc/}
        desktop_describe "${file%/environ}"
    done
}

# desktop_run COMMAND...: runs COMMAND and returns its exit status, in the
# background and waited for (desktop_wait), so that TERM, INT and HUP end the
# shell (and with it the desktop) at once rather than after COMMAND. Not
# with redirections on the call: the shell's end would run under them too.
desktop_run() {
    "$@" &
    desktop_wait $!
}

# desktop_wait PID: waits for the command just started in the background and
# returns its exit status; it is ended with the desktop if that ends first.
desktop_wait() {
    local status=0
    desktop_foreground=$1
    wait "$1" || status=$?
    desktop_foreground=''
    return "$status"
}

desktop_has_line() { [[ -s $1 && $(tail -c 1 "$1") == "" ]]; }

# desktop_xvfb WIDTH HEIGHT: Xvfb on a free display of that size (24 bits,
# no TCP); it picks the number and writes it once it takes clients.
desktop_xvfb() {
    desktop_require Xvfb
    desktop_helper Xvfb Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp 3>"$desktop_work/display"
    desktop_ready Xvfb desktop_has_line "$desktop_work/display"
    DISPLAY=":$(head -n 1 "$desktop_work/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY
}

# desktop_openbox: openbox on $DISPLAY, with no settings but Debian's (its
# home is the work directory); it runs its start-up command once it manages
# the screen: a window mapped before would not be made active.
desktop_openbox() {
    desktop_require openbox
    [[ -n ${DISPLAY:-} ]] || desktop_fail "openbox needs a display: desktop_xvfb first"
    local ready=$desktop_work/openbox.ready
    desktop_helper openbox env HOME="$desktop_work" openbox --sm-disable --startup "touch '$ready'"
    desktop_ready openbox test -e "$ready"
}

# desktop_weston WIDTH HEIGHT: weston on its headless backend (no input
# devices, so no seat: no window of a client ever has the keyboard), with
# Debian's desktop shell, its socket in a runtime directory of its own, which
# only this user may enter, as Wayland clients require. It reads no settings
# but the file made here, which has it run one program once it takes
# clients, its last step before its event loop. Runs as root as well. The
# clients of this desktop talk Wayland only: DISPLAY is unset.
desktop_weston() {
    desktop_require weston
    local runtime=$desktop_work/wayland ready=$desktop_work/weston.ready
    mkdir -m 700 "$runtime"
    printf '#!/bin/sh\ntouch %q\n' "$ready" >"$desktop_work/weston-ready"
    chmod +x "$desktop_work/weston-ready"
    printf '[autolaunch]\npath=%s\n' "$desktop_work/weston-ready" >"$desktop_work/weston.ini"
    desktop_helper weston env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
        weston --backend=headless-backend.so --width="$1" --height="$2" --socket=wayland-varolune \
        --config="$desktop_work/weston.ini" --idle-time=0
    desktop_ready weston test -e "$ready"
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-varolune
    unset DISPLAY
}

# desktop_session_bus: a private session bus, which prints its address once
# it takes connections; what it starts on demand is in its session.
desktop_session_bus() {
    desktop_require dbus-daemon
    desktop_helper dbus-daemon dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$desktop_work/bus-address"
    desktop_ready dbus-daemon desktop_has_line "$desktop_work/bus-address"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$desktop_work/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

# desktop_bus_has_name NAME: whether NAME has an owner on the session bus,
# asked without starting it (the bus would start a launcher of its own).
desktop_bus_has_name() {
    [[ $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null) == *"boolean true"* ]]
}

# desktop_a11y_bus: Debian's accessibility bus launcher on the session bus,
# which starts the accessibility bus and its registry (in its session).
desktop_a11y_bus() {
    local launcher=/usr/libexec/at-spi-bus-launcher
    desktop_require dbus-send "$launcher"
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || desktop_fail "the accessibility bus needs a session bus first"
    desktop_helper at-spi-bus-launcher "$launcher" --launch-immediately
    desktop_ready at-spi-bus-launcher desktop_bus_has_name org.a11y.Bus
}

# desktop_wine_prefix: a Wine prefix of its own (64-bit Wine unless the caller
# set WINE and WINESERVER), made in the current locale, whose regional
# settings Wine takes from it. Its server is started first and stays until
# the end, so that programs do not wait for Wine's background services each
# time; for root it runs without the capability to override file
# permissions, so that a read-only file stays read-only. No .NET or HTML
# engine, no menu entries on the host, no debug output. Wine's other files
# go to the work directory (TMPDIR).
desktop_wine_prefix() {
    desktop_require "$WINE" "$WINESERVER" timeout
    [[ -z $desktop_prefix ]] || desktop_fail "one Wine prefix to a desktop"
    export TMPDIR=$desktop_work WINEPREFIX=$desktop_work/prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    desktop_prefix=$WINEPREFIX
    mkdir "$WINEPREFIX"
    local server=("$WINESERVER" -p)
    [[ $(id -u) -ne 0 ]] || server=(setpriv "--bounding-set=-dac_override,-dac_read_search" "${server[@]}")
    timeout "$desktop_patience" "${server[@]}" >>"$desktop_work/wineserver.log" 2>&1 &
    desktop_wait $! || desktop_fail "Wine's server did not start within $desktop_patience s; see wineserver.log"
    timeout "$desktop_patience" "$WINE" wineboot -i >>"$desktop_work/wineboot.log" 2>&1 &
    desktop_wait $! || desktop_fail "wineboot -i failed or took more than $desktop_patience s; see wineboot.log"
}

# desktop_describe PID: "PID command line", or nothing when it has gone.
desktop_describe() {
    local line
    line=$(tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline") || return 0
    echo "$1 ${line%"${line##*[! ]}"}"
}

# desktop_wine_processes: "PID command line" of each process whose
# environment has a WINEPREFIX in the work directory, one a line. One grep
# reads them all, without that variable, so that it does not find itself.
desktop_wine_processes() {
    local files file pid
    files=$(env -u WINEPREFIX grep -lszF "WINEPREFIX=$desktop_work/" /proc/[0-9]*/environ) || true
    for file in $files; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [[ $pid != "$desktop_shell" ]] || continue
        desktop_describe "$pid"
    done
}

# desktop_until_gone SECONDS COMMAND...: waits up to SECONDS for COMMAND to
# print nothing; prints what it printed last.
desktop_until_gone() {
    local end=$((SECONDS + $1)) left
    shift
    while left=$("$@") && [[ -n $left ]] && ((SECONDS < end)); do
        sleep 0.1
    done
    echo "$left"
}

# desktop_end_wine: ends what the prefixes run; prints the processes it had
# to end itself. A Wine program that loses its server starts a new one, even
# a new prefix, so the ending goes on until none is left.
desktop_end_wine() {
    WINEPREFIX=$desktop_prefix timeout "$desktop_patience" "$WINESERVER" -k >/dev/null 2>&1
    WINEPREFIX=$desktop_prefix timeout "$desktop_patience" "$WINESERVER" -w >/dev/null 2>&1
    local left seen end
    left=$(desktop_until_gone "$desktop_grace" desktop_wine_processes)
    [[ -n $left ]] || return 0
    seen=$left
    desktop_signal TERM "$left"
    left=$(desktop_until_gone "$desktop_grace" desktop_wine_processes)
    end=$((SECONDS + desktop_grace))
    while [[ -n $left ]] && ((SECONDS < end)); do
        seen+=$'\n'$left
        desktop_signal KILL "$left"
        sleep 0.1
        left=$(desktop_wine_processes)
    done
    sort -n -u <<<"$seen"
    [[ -z $left ]] || echo "(still running after KILL:)
$left"
}

# desktop_session_left SID: "PID command line" of the session's processes
# that have not ended.
desktop_session_left() {
    local pid
    for pid in $(pgrep -s "$1"); do
        ! desktop_running "$pid" || desktop_describe "$pid"
    done
}

desktop_pid_left() { ! desktop_running "$1" || echo "$1"; }

# desktop_signal SIGNAL LINES: sends SIGNAL to the pid that begins each line.
desktop_signal() {
    local pid _
    while read -r pid _; do
        [[ -n $pid ]] || continue
        kill "-$1" "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
    done <<<"$2"
}

# desktop_end_session SID: TERM, then KILL after the grace; prints what
# outlived even that.
desktop_end_session() {
    local left
    desktop_signal TERM "$(desktop_session_left "$1")"
    left=$(desktop_until_gone "$desktop_grace" desktop_session_left "$1")
    desktop_signal KILL "$left"
    desktop_running "$1" || wait "$1" 2>/dev/null
    desktop_until_gone "$desktop_grace" desktop_session_left "$1"
}

# desktop_end_process PID: TERM, then KILL after the grace, if it is still a
# child of this shell (a pid waited for may have been given to another).
desktop_end_process() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    stat=${stat#* }
    [[ ${stat%% *} == "$desktop_shell" ]] || return 0
    kill -TERM "$1" 2>/dev/null
    [[ -z $(desktop_until_gone "$desktop_grace" desktop_pid_left "$1") ]] || kill -KILL "$1" 2>/dev/null
    desktop_running "$1" || wait "$1" 2>/dev/null
}

# desktop_keep_logs: keeps the logs of a failed run and prints their ends.
desktop_keep_logs() {
    local kept log
    kept=$desktop_keep/$desktop_name-$(date +%Y%m%d-%H%M%S)-$desktop_shell
    mkdir -p "$kept" || return
    for log in "$desktop_work"/*.log; do
        [[ -f $log ]] || continue
        cp "$log" "$kept/"
        if [[ -s $log ]]; then
            echo "--- the last lines of $(basename "$log"):"
            tail -n 15 "$log"
            [[ -z $(tail -c 1 "$log") ]] || echo
        else
            echo "--- $(basename "$log") is empty"
        fi
    done >&2
    echo "$desktop_name: the logs are kept in $kept" >&2
}

# desktop_teardown [STATUS]: ends the desktop now (see the top of this file)
# and returns STATUS (default 0); a STATUS of 0 becomes 1 when it had to end
# or could not end a process of it, or could not remove the work directory.
# Keeps the logs unless it returns 0. Once only.
desktop_teardown() {
    local status=${1:-0} left i
    [[ $desktop_ended == false ]] || return "$status"
    desktop_ended=true
    local -
    set +e
    for i in $desktop_foreground "${desktop_pids[@]}"; do
        desktop_end_process "$i"
    done
    if [[ -n $desktop_prefix ]]; then
        left=$(desktop_end_wine)
        if [[ -n $left ]]; then
            echo "$desktop_name: these processes of its Wine prefixes outlived Wine's server and were ended:" >&2
            echo "$left" >&2
            ((status != 0)) || status=1
        fi
    fi
    for ((i = ${#desktop_helpers[@]} - 1; i >= 0; i--)); do
        left=$(desktop_end_session "${desktop_helpers[i]}")
        if [[ -n $left ]]; then
            echo "$desktop_name: ${desktop_helper_names[i]} left processes that not even KILL ended:" >&2
            echo "$left" >&2
            ((status != 0)) || status=1
        fi
    done
    [[ $status -eq 0 ]] || desktop_keep_logs
    desktop_remove_work || ((status != 0)) || status=1
    return "$status"
}

# desktop_remove_work: removes the work directory. A directory that a test
# made read-only gives up its entries only once it is writable again, which
# is safe now that no process of the desktop is left to write there.
desktop_remove_work() {
    rm -rf "$desktop_work" 2>/dev/null && return 0
    chmod -R u+rwX "$desktop_work" 2>/dev/null
    rm -rf "$desktop_work" && return 0
    echo "$desktop_name: its work directory $desktop_work could not be removed" >&2
    return 1
}

# desktop_end: the EXIT trap: the teardown, undisturbed by signals, and the
# shell's exit with its status.
desktop_end() {
    local status=$?
    [[ $BASHPID == "$desktop_shell" ]] || return "$status"
    trap '' HUP INT PIPE TERM
    desktop_teardown "$status"
    exit
}
