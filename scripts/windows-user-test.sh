#!/usr/bin/env bash
# The Windows programs and their installers, used as a person would, each on
# a throw-away desktop of its own (Xvfb, openbox, Wine; scripts/wine-desktop.sh):
#
#   1. the 32-bit and 64-bit installers, checked without running them: the
#      kind of file, the program inside being the one built and passing
#      scripts/check-windows-exe.sh, an installer that asks for no
#      administrator rights, the program's name and maker and the project's
#      version in its version resource;
#   then, for the 64-bit build in a prefix for 64-bit Windows, and for the
#   32-bit build (the one most users get) in a prefix for 32-bit Windows and
#   in one for 64-bit Windows, which runs it as most users' Windows does:
#   2. the program from the build: started, its window found by its
#      caption, a question and a name typed, Alt+A; the log in the Windows
#      directory then holds exactly that one record; View > Predictions and
#      Help > About open their windows; File > Exit ends the process with 0;
#   3. the installer, silent (/S): on Windows XP (x64 in a 64-bit prefix),
#      older than the oldest the program supports, it installs nothing; on
#      the prefix's own Windows the program, the uninstaller, the Start menu
#      shortcut and the Add/Remove Programs entry are there; the shortcut
#      starts the installed program, which answers and writes its log there;
#      the entry's quiet uninstall command removes all of it again;
#   4. the installer by hand: on Windows XP it says so in a box, and once
#      that is closed it has installed nothing; on the prefix's own Windows
#      its Install and Finish buttons install the program and start it from
#      the installation folder; uninstalled again.
#
# The 32-bit program runs under the host's 32-bit Wine, else in the i386 root
# of the 32-bit build (scripts/i386-root.sh, made there if need be). Where
# neither can be, the script says "32-bit Windows tests not run: REASON" and
# goes on with the 64-bit build; with CI=true it fails.
#
#   scripts/windows-user-test.sh [64-BIT BUILD] [32-BIT BUILD]
#
# The builds (default build-win64 and build-win32) come from
# scripts/wine-tests.sh; the installers are built here if needed. Every wait
# is for a state, with a deadline; a window nobody waits for (an error box, a
# crash) fails at once. When it fails, the desktop's logs stay in
# 64-BIT BUILD/desktop-logs.
set -euo pipefail
cd "$(dirname "$0")/.."
build64=${1:-build-win64}
build32=${2:-build-win32}
source scripts/wine-desktop.sh
desktop_name=windows-user-test
desktop_keep=$build64/desktop-logs

# What a build made, from the list that its configuration writes
# (windows/installer.cmake): program, installer, version, uninstall key.
declare -A made64 made32
read_made() {
    local -n into=$1
    local list=$2/windows-files.txt key value
    [[ -f $list ]] || desktop_fail "$list is missing: is $2 a Windows build with the program?"
    # shellcheck disable=SC2034  # a name for the caller's array
    while IFS='=' read -r key value; do into["$key"]=$value; done <"$list"
    for key in program installer version uninstall_key; do
        [[ -n ${into[$key]:-} ]] || desktop_fail "$list names no $key: configure $2 again"
    done
}

# version_value FILE KEY: a text of the Windows program FILE's version
# resource (ProductName, CompanyName, ProductVersion...).
version_value() {
    wrestool -x --raw --type=16 "$1" | iconv -f UTF-16LE -t UTF-8 | tr '\0' '\n' |
        awk -v key="$2" 'found && length($0) { print; exit } $0 ~ key "$" { found = 1 }'
}

stage_start=$SECONDS
read_made made64 "$build64"
read_made made32 "$build32"
program_captions "$build64"
for build in "$build64" "$build32"; do
    cmake --build "$build" --target installer >/dev/null || desktop_fail "building the installer in $build failed"
done
product=$(version_value "${made64[program]}" ProductName)
publisher=$(version_value "${made64[program]}" CompanyName)
# The installer's window and boxes: the product's name and "Setup" (and a
# space, which the installer puts after it).
SETUP_CAPTION="$product Setup"
oldest=$(sed -n 's/^set(VAROLUNE_OLDEST_WINDOWS_VERSION \(.*\))$/\1/p' cmake/OldestWindows.cmake)
[[ $oldest == 6.* || $oldest == 10.* ]] || desktop_fail "the oldest Windows is $oldest: choose an older one for this check"

# --- 1. Without running ----------------------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/windows-user-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# check_installer SETUP PROGRAM ARCH KIND VERSION: SETUP is a Windows GUI
# program of that kind, holds PROGRAM byte for byte (which passes
# scripts/check-windows-exe.sh for ARCH) and an uninstaller, asks to run as
# the user who starts it, and names the program's product and VERSION.
check_installer() {
    local setup=$1 program=$2 arch=$3 kind=$4 version=$5 name unpacked
    [[ -f $setup ]] || desktop_fail "$setup was not built"
    [[ $(file -b "$setup") == "$kind"* ]] || desktop_fail "$setup is not $kind: $(file -b "$setup")"
    name=$(basename "$program")
    unpacked=$work/$(basename "$setup")
    7z x -y -o"$unpacked" "$setup" "$name" uninstall.exe >/dev/null || desktop_fail "$setup cannot be unpacked"
    cmp -s "$program" "$unpacked/$name" || desktop_fail "$setup does not hold $program"
    scripts/check-windows-exe.sh "$unpacked/$name" "$arch" || desktop_fail "$setup: the program it holds fails its checks"
    [[ -e $unpacked/uninstall.exe ]] || desktop_fail "$setup writes no uninstall.exe"
    # No elevation prompt: a per-user installer runs with the user's rights.
    wrestool -x --raw --type=24 "$setup" | grep -q 'requestedExecutionLevel level="asInvoker"' ||
        desktop_fail "$setup asks for other rights than the user's"
    local key expected
    for key in ProductName CompanyName ProductVersion; do
        expected=$(version_value "$program" "$key")
        [[ $key != ProductVersion ]] || expected=$version
        [[ -n $expected && $(version_value "$setup" "$key") == "$expected" ]] ||
            desktop_fail "$setup: $key is \"$(version_value "$setup" "$key")\", not \"$expected\""
    done
    desktop_say "$(basename "$setup"): $kind, holds the program, runs as the user, version $version"
}
check_installer "${made32[installer]}" "${made32[program]}" i686 "PE32 executable (GUI) Intel 80386" "${made32[version]}"
check_installer "${made64[installer]}" "${made64[program]}" x86_64 "PE32+ executable (GUI) x86-64" "${made64[version]}"
rm -rf "$work"

# --- 2. The program from the build ----------------------------------------

# use_program: the build's program ($made), typed into, its log, its menus.
use_program() {
    local log=$WINEPREFIX/drive_c/windows/varlun.txt
    [[ ! -e $log ]] || desktop_fail "a new prefix already has $log"
    wine_start "${made[program]}"
    local program=$wine_pid main
    main=$(wait_for_window "$MAIN_CAPTION")
    [[ ! -e $log ]] || desktop_fail "starting the program made $log"
    ask_and_check_log "$main" "$log"
    menus_and_exit "$main" "$program"
    desktop_say "File > Exit ended the program with 0 ($((SECONDS - stage_start)) s)"
}

# ask_and_check_log WINDOW LOG: a question and a name typed into the main
# window, Alt+A; LOG then holds exactly that one record, dated as the
# prefix's English (United States) short date (M/d/yyyy), ending in CR LF.
ask_and_check_log() {
    local main=$1 log=$2 before after text
    # The question field has the focus; Tab Tab goes over Ask to the name field.
    activate "$main"
    before=$(date +%-m/%-d/%Y)
    xdotool type --delay 30 "Will it rain?"
    xdotool key Tab Tab
    xdotool type --delay 30 "Ann"
    xdotool key alt+a
    wait_for "a line in $log" "$deadline" ends_a_line "$log"
    after=$(date +%-m/%-d/%Y)
    text=$(cat "$log"; echo x)
    text=${text%x}
    shopt -s extglob
    [[ $text == "Ann "@("$before"|"$after")" Question: Will it rain? Answer: "@(Yes|Maybe|No|Try again)$'\r\n' ]] ||
        desktop_fail "$log holds: $(od -c "$log" | head -n 8)"
    desktop_say "Ask wrote: $(tr -d '\r' <"$log")"
}
ends_a_line() { [[ -s $1 && $(tail -c 1 "$1" | od -An -tx1) == " 0a" ]]; }

# menus_and_exit WINDOW PID: View > Predictions and Help > About open their
# windows; File > Exit ends the program (PID) with 0 and takes them all away.
menus_and_exit() {
    local main=$1 program=$2 status=0 caption
    activate "$main"
    xdotool key alt+v p
    wait_for_window "$PREDICTIONS_CAPTION" >/dev/null
    desktop_say "View > Predictions opened \"$PREDICTIONS_CAPTION\""
    activate "$main"
    xdotool key alt+h a
    wait_for_window "$ABOUT_CAPTION" >/dev/null
    desktop_say "Help > About opened \"$ABOUT_CAPTION\""
    activate "$main"
    xdotool key alt+f x
    wait_for "the program to end after File > Exit" "$deadline" ended "$program"
    wait "$program" || status=$?
    [[ $status -eq 0 ]] || desktop_fail "the program ended with $status after File > Exit"
    for caption in "$MAIN_CAPTION" "$PREDICTIONS_CAPTION" "$ABOUT_CAPTION"; do
        window_count "$caption" 0 || desktop_fail "\"$caption\" is still on the screen after File > Exit"
    done
}

# --- 3. The installer, silent ---------------------------------------------

# arp_values: the Add/Remove Programs entry's values into the array arp; fails
# when there is no entry.
declare -A arp
arp_values() {
    local line
    arp=()
    timeout "$deadline" "$WINE" reg query "$arp_key" >"$desktop_work/arp.txt" 2>/dev/null || return 1
    while IFS= read -r line; do
        line=${line%$'\r'}
        [[ $line =~ ^\ +([^ ]+)\ +(REG_[A-Z_]+)\ +(.*)$ ]] || continue
        arp[${BASH_REMATCH[1]}]=${BASH_REMATCH[3]}
    done <"$desktop_work/arp.txt"
}
# expect_arp NAME VALUE: the entry's value NAME is VALUE.
expect_arp() {
    [[ ${arp[$1]-(none)} == "$2" ]] || desktop_fail "Add/Remove Programs: $1 is \"${arp[$1]-(none)}\", not \"$2\""
}

# old_windows: the prefix says it is Windows XP (x64 in a 64-bit prefix,
# 5.2; 5.1 in a 32-bit one), older than the oldest the program supports;
# its name in $old_name. new_windows: its own Windows again.
old_windows() {
    if [[ ${WINEARCH:-} == win32 ]]; then
        wine_reg add 'HKCU\Software\Wine' /v Version /d winxp
        old_name="Windows XP"
    else
        wine_reg add 'HKCU\Software\Wine' /v Version /d winxp64
        old_name="Windows XP x64"
    fi
}
new_windows() { wine_reg delete 'HKCU\Software\Wine' /v Version; }

# installed: the installation's places into install_dir, unix_install_dir,
# shortcut and name.
installed_places() {
    local local_appdata appdata shortcut_dir
    local_appdata=$(wine_folder LOCALAPPDATA)
    appdata=$(wine_folder APPDATA)
    install_dir="$local_appdata\\Programs\\$product"
    name=$(basename "${made[program]}")
    shortcut_dir=$(wine_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs")
    shortcut="$shortcut_dir/$product.lnk"
    shortcut_windows="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk"
    unix_install_dir=$(wine_path "$install_dir")
}

# check_installed: the program, uninstaller, shortcut and entry are there.
check_installed() {
    cmp -s "${made[program]}" "$unix_install_dir/$name" || desktop_fail "$install_dir\\$name is not the program built"
    [[ -f $unix_install_dir/uninstall.exe ]] || desktop_fail "no $install_dir\\uninstall.exe"
    [[ -f $shortcut ]] || desktop_fail "no Start menu shortcut $shortcut"
    arp_values || desktop_fail "no Add/Remove Programs entry $arp_key"
    expect_arp DisplayName "$product"
    expect_arp DisplayVersion "${made[version]}"
    expect_arp Publisher "$publisher"
    expect_arp DisplayIcon "$install_dir\\$name"
    expect_arp InstallLocation "$install_dir"
    expect_arp UninstallString "\"$install_dir\\uninstall.exe\""
    expect_arp QuietUninstallString "\"$install_dir\\uninstall.exe\" /S"
    expect_arp NoModify 0x1
    expect_arp NoRepair 0x1
}

# started_from_install_dir WINDOW: the program of that window is the
# installed one.
started_from_install_dir() {
    local started
    started=$(tr '\0' ' ' <"/proc/$(xdotool getwindowpid "$1")/cmdline")
    [[ $started == "$install_dir\\$name"* ]] || desktop_fail "$2 started \"$started\", not $install_dir\\$name"
}

# uninstall: the entry's quiet uninstall command, which copies itself away
# and returns at once: waited for until its work is done.
uninstall() {
    [[ ${arp[QuietUninstallString]} =~ ^\"([^\"]+)\"\ (.*)$ ]]
    local uninstaller=${BASH_REMATCH[1]} arguments
    read -ra arguments <<<"${BASH_REMATCH[2]}"
    timeout "$deadline" "$WINE" "$uninstaller" "${arguments[@]}" || desktop_fail "the quiet uninstall command failed"
    local end=$((SECONDS + deadline))
    until removed; do
        desktop_check_helpers
        check_unexpected_windows
        ((SECONDS < end)) || desktop_fail "after $deadline s the uninstaller had left: $(left_installed)"
        sleep 0.1
    done
    desktop_say "uninstalled: folder, shortcut and Add/Remove Programs entry gone ($((SECONDS - stage_start)) s)"
}
removed() { [[ ! -e $unix_install_dir && ! -e $shortcut ]] && ! arp_values; }
# left_installed: what of the installation is still there.
left_installed() {
    [[ ! -e $unix_install_dir ]] || echo -n "$install_dir holding: $(ls -A "$unix_install_dir" | tr '\n' ' ')"
    [[ ! -e $shortcut ]] || echo -n "; the shortcut"
    ! arp_values || echo -n "; the Add/Remove Programs entry"
}

# install_silently: on the old Windows the installer installs nothing and
# ends with 2, as an installer that stops at its start does; on the prefix's
# own it installs; the shortcut starts the installed program, which answers
# and writes the log where this program writes it; uninstalled again.
install_silently() {
    local setup=${made[installer]} status=0
    old_windows
    timeout "$deadline" "$WINE" "$setup" /S || status=$?
    [[ $status -eq 2 ]] || desktop_fail "$(basename "$setup") /S on $old_name ended with $status, not 2"
    arp_values && desktop_fail "$(basename "$setup") /S installed on $old_name"
    new_windows
    desktop_say "on $old_name the installer installed nothing (exit 2)"

    timeout "$deadline" "$WINE" "$setup" /S || desktop_fail "$(basename "$setup") /S failed"
    installed_places
    check_installed
    desktop_say "installed: $install_dir, the Start menu shortcut, the Add/Remove Programs entry ($((SECONDS - stage_start)) s)"

    # The shortcut opened as the desktop opens it; `start /wait` lasts as
    # long as the program it starts.
    local log=$WINEPREFIX/drive_c/windows/varlun.txt main launcher
    rm -f "$log"
    wine_start start /wait "$shortcut_windows"
    launcher=$wine_pid
    main=$(wait_for_window "$MAIN_CAPTION")
    started_from_install_dir "$main" "the shortcut"
    desktop_say "the shortcut started $install_dir\\$name"
    ask_and_check_log "$main" "$log"
    # The program's own process, not only the launcher: a program file that
    # a process still maps is one the uninstaller cannot delete.
    local program
    program=$(xdotool getwindowpid "$main")
    activate "$main"
    xdotool key alt+f x
    wait_for "the program started by the shortcut to end" "$deadline" ended "$program"
    wait_for "the shortcut's launcher to end" "$deadline" ended "$launcher"
    uninstall
}

# --- 4. The installer by hand ---------------------------------------------

# setup_windows: the ids of the installer's visible windows and boxes.
setup_windows() { xdotool search --onlyvisible --name "^${SETUP_CAPTION} ?\$" 2>/dev/null || true; }
has_setup_window() { [[ -n $(setup_windows) ]]; }
no_setup_window() { [[ -z $(setup_windows) ]]; }

# press_until KEYS WHAT COMMAND...: sends KEYS to the installer's window
# until COMMAND succeeds (the state that pressing them brings), waiting a
# second for it after each press: a key that comes before the installer's
# page has taken the focus is lost, and on any other page these keys do
# nothing. Fails naming WHAT after the deadline.
press_until() {
    local keys=$1 what=$2 end=$((SECONDS + deadline)) id
    shift 2
    until "$@"; do
        ((SECONDS < end)) || desktop_fail "waited $deadline s in vain for $what"
        id=$(setup_windows | tail -n 1)
        if [[ -n $id ]]; then
            xdotool windowactivate "$id" 2>/dev/null || true
            # shellcheck disable=SC2086  # one key a word
            xdotool key --window "$id" $keys 2>/dev/null || true
        fi
        local pressed=$SECONDS
        while ! "$@" && ((SECONDS - pressed < 1)); do
            desktop_check_helpers
            check_unexpected_windows
            sleep 0.1
        done
    done
}

# install_by_hand: on the old Windows the installer says so in a box (the
# only thing it shows) and, that box closed, ends having installed nothing;
# on the prefix's own Windows, Install on its folder page and Finish on its
# last page (with "Run" ticked, as it comes) install the program and start
# it from the installation folder; uninstalled again.
install_by_hand() {
    local setup=${made[installer]} installer main
    expect_caption=$SETUP_CAPTION
    old_windows
    wine_start "$setup"
    installer=$wine_pid
    wait_for "the installer's box on $old_name" "$deadline" has_setup_window
    [[ $(setup_windows | wc -l) -eq 1 ]] || desktop_fail "the installer showed more than its box on $old_name"
    press_until Return "the installer to end after its box on $old_name" ended "$installer"
    arp_values && desktop_fail "$(basename "$setup") installed on $old_name"
    new_windows
    desktop_say "on $old_name the installer said so in a box and installed nothing"

    wine_start "$setup"
    installer=$wine_pid
    wait_for "the installer's window" "$deadline" has_setup_window
    installed_places
    press_until alt+i "Install to install the program" arp_values
    press_until alt+f "Finish to close the installer" ended "$installer"
    main=$(wait_for_window "$MAIN_CAPTION")
    started_from_install_dir "$main" "the installer's Finish"
    check_installed
    desktop_say "installed by hand and started from $install_dir ($((SECONDS - stage_start)) s)"
    local program
    program=$(xdotool getwindowpid "$main")
    activate "$main"
    xdotool key alt+f x
    wait_for "the program started by the installer to end" "$deadline" ended "$program"
    expect_caption=
    uninstall
}

# --- Each build in its prefixes -------------------------------------------

# use_build NAME BUILD-ARRAY [win32]: sections 2 to 4 on a desktop of its
# own, the build's list in made, in a prefix for 32-bit Windows with win32.
use_build() (
    desktop_keep=$build64/desktop-logs
    local -n list=$2
    declare -A made
    local key
    for key in "${!list[@]}"; do made[$key]=${list[$key]}; done
    arp_key="HKCU\\${made[uninstall_key]}"
    if [[ ${3:-} == win32 ]]; then
        export WINEARCH=win32
        WINE=$(dirname "$WINE")/wine
    fi
    desktop_start "$1" 1024 768
    desktop_say "desktop and Wine prefix ready ($((SECONDS - stage_start)) s)"
    use_program
    install_silently
    install_by_hand
    desktop_say "passed ($((SECONDS - stage_start)) s)"
)

use_build windows-user-test-64 made64
# The 32-bit build: the host's 32-bit Wine, else an i386 root.
if ! wine32=$(scripts/i386-root.sh for "$build32"); then
    echo "windows-user-test: 32-bit Windows tests not run: $wine32"
    [[ ${CI:-} != true ]] || desktop_fail "with CI=true the 32-bit Windows tests must run"
    exit 0
fi
[[ $wine32 != root\ * ]] || export VAROLUNE_WINE_ROOT=${wine32#root }
use_build windows-user-test-32-in-32 made32 win32
use_build windows-user-test-32-in-64 made32
echo "windows-user-test: passed: the 64-bit build in a 64-bit prefix, the 32-bit build in a 32-bit and a 64-bit prefix ($((SECONDS - stage_start)) s)"
