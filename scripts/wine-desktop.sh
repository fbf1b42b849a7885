# shellcheck shell=bash
# A throw-away Windows desktop for the scripts that use the Windows program
# as a person would (scripts/windows-user-test.sh, scripts/windows-screenshots.sh),
# on the throw-away desktop of tests/support/desktop.sh. Sourced, not run:
#
#   source scripts/wine-desktop.sh
#   desktop_start NAME WIDTH HEIGHT [DPI]
#
# desktop_start makes a temporary directory ($desktop_work), starts Xvfb on a
# free display of that size, openbox on it, and a Wine prefix of its own
# (64-bit Wine, C locale, so English (United States) regional settings) with
# its server, persistent and, for root, without the capability to override
# file permissions, so that a read-only file stays read-only. With DPI the
# prefix's screen has that many pixels per inch (HKCU\Control Panel\Desktop,
# LogPixels). Everything goes when the shell exits, also on failure: Windows
# programs, Wine's server, openbox, Xvfb and the directory; the logs stay in
# $desktop_keep when it failed.
#
# Before it: program_captions BUILD, the captions of the program's windows as
# that build read them from the forms.
# Then: wine_start (a program in the background, its pid in $wine_pid),
# wait_for (a state, with a deadline), the window helpers (activate to type
# into a window) and wine_path.
# While waiting, a window nobody waits for fails the script at once, named:
# an error box of the program (a second owned window captioned like the main
# window while $expect_error_box is not true) or any window whose caption is
# not one of the program's nor begins with $expect_caption (a crash dialog, a message from
# Wine or an installer nobody waits for); so does a helper of the desktop that
# has ended.
#
# Not done here: building anything, or knowing what the program should do;
# that is the calling script's.

# shellcheck source=tests/support/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/desktop.sh"

# program_captions BUILD: the program's captions, as the build read them from
# the forms (form-captions.txt), into MAIN_CAPTION, PREDICTIONS_CAPTION and
# ABOUT_CAPTION; the main window's is also its error box's.
program_captions() {
    local list=$1/form-captions.txt form caption
    [[ -f $list ]] || desktop_fail "$list is missing: is $1 a build of the program?"
    MAIN_CAPTION= PREDICTIONS_CAPTION= ABOUT_CAPTION=
    while IFS='=' read -r form caption; do
        case $form in
            Tmain) MAIN_CAPTION=$caption ;;
            Tpredictions) PREDICTIONS_CAPTION=$caption ;;
            Taboutform1) ABOUT_CAPTION=$caption ;;
        esac
    done <"$list"
    [[ -n $MAIN_CAPTION && -n $PREDICTIONS_CAPTION && -n $ABOUT_CAPTION ]] || desktop_fail "$list lacks a caption"
}
expect_error_box=false
# The beginning of a caption besides the program's that the caller waits for
# (an installer's).
expect_caption=
# How long, in seconds, a state may take to arrive: the desktop's patience.
# Wine on a busy shared host can take tens of seconds to start a program or
# run an uninstaller.
deadline=$desktop_patience

# desktop_start NAME WIDTH HEIGHT [DPI]
desktop_start() {
    local width=$2 height=$3 dpi=${4:-}
    desktop_begin "$1"
    desktop_require xdotool xprop
    desktop_xvfb "$width" "$height"
    desktop_openbox
    export LC_ALL=C
    desktop_wine_prefix
    # A program that crashes ends, rather than waiting behind Wine's dialog.
    wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    if [[ -n $dpi ]]; then
        wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
    fi
}

# desktop_stop: ends the desktop now (it also ends by itself on exit); fails
# when it had to end a process of it.
desktop_stop() { desktop_teardown; }

# wine_reg ARGUMENTS...: Wine's reg.exe, quietly, within a deadline.
wine_reg() {
    timeout "$deadline" "$WINE" reg "$@" /f >/dev/null 2>&1 || desktop_fail "reg $* failed"
}

# wine_start PROGRAM [ARGUMENT...]: starts a Windows program in the
# background; its pid (which is the Windows process) in $wine_pid.
wine_start() {
    "$WINE" "$@" >>"$desktop_work/programs.log" 2>&1 &
    wine_pid=$!
    desktop_track "$wine_pid"
}

# wine_path WINDOWS-PATH: the Unix path of a path in the prefix.
wine_path() {
    local path
    if ! path=$(timeout "$deadline" "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r') || [[ -z $path ]]; then
        desktop_fail "winepath cannot place $1"
    fi
    echo "$path"
}

# wine_folder VARIABLE: a Windows environment variable of the prefix, as a
# Windows path (e.g. LOCALAPPDATA).
wine_folder() {
    local folder
    if ! folder=$(timeout "$deadline" "$WINE" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r\n') ||
        [[ -z $folder || $folder == "%$1%" ]]; then
        desktop_fail "the prefix has no %$1%"
    fi
    echo "$folder"
}

# windows CAPTION: the ids of the visible windows with exactly that caption
# that have an owner: the program's windows and boxes, all owned by its
# application window. That window itself, which carries the task-bar entry
# under the main window's caption, has none and is left out.
windows() {
    local pattern=$1 id
    for id in $(xdotool search --onlyvisible --name "^${pattern}\$" 2>/dev/null); do
        if xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id'; then
            echo "$id"
        fi
    done
}

# window CAPTION: the newest visible window with that caption, else nothing.
window() { windows "$1" | tail -n 1; }

# Fails at once when a window shows that the caller is not waiting for.
check_unexpected_windows() {
    local id name
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        case $name in
            "$MAIN_CAPTION" | "$PREDICTIONS_CAPTION" | "$ABOUT_CAPTION") ;;
            *) [[ -n $expect_caption && $name == "$expect_caption"* ]] ||
                desktop_fail "an unexpected window appeared: \"$name\"" ;;
        esac
    done
    if [[ $expect_error_box != true ]] && ! window_count "$MAIN_CAPTION" 0 && ! window_count "$MAIN_CAPTION" 1; then
        desktop_fail "an error box appeared (a second window captioned \"$MAIN_CAPTION\")"
    fi
}

# wait_for WHAT SECONDS COMMAND...: until COMMAND succeeds, checking every
# tenth of a second; fails naming WHAT after SECONDS, or at once when a window
# shows that nobody waits for or a helper of the desktop has ended.
wait_for() {
    local what=$1 limit=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        desktop_check_helpers
        [[ -z ${DISPLAY:-} ]] || check_unexpected_windows
        ((SECONDS < end)) || desktop_fail "waited $limit s in vain for $what"
        sleep 0.1
    done
}

# wait_for_window CAPTION: waits until a window with that caption
# shows and prints its id (the newest one).
wait_for_window() {
    wait_for "window \"$1\"" "$deadline" has_window "$1"
    window "$1"
}
has_window() { [[ -n $(window "$1") ]]; }
# window_count CAPTION N: whether exactly N visible windows have that caption.
window_count() { [[ $(windows "$1" | wc -l) -eq $2 ]]; }

# activate WINDOW: asks the window manager to make the window active and
# waits until it has the keyboard focus, which Wine gives its X window once
# it has activated it: keys sent before would go elsewhere. (xdotool's own
# --sync waits for the manager's active window only, and gives up at once
# while that is none.)
activate() {
    xdotool windowactivate "$1" 2>/dev/null || desktop_fail "the window manager was not asked to activate window $1"
    wait_for "the keyboard focus in window $1" "$deadline" has_focus "$1"
}
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

# running PID: whether that process still runs (a child that has ended but
# was not waited for yet does not).
running() { desktop_running "$1"; }
ended() { ! running "$1"; }
