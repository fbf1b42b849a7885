#!/usr/bin/env bash
# The Windows program and its installers, used as a person would, on a
# throw-away desktop (Xvfb, openbox, 64-bit Wine; scripts/wine-desktop.sh):
#
#   1. the 32-bit and 64-bit installers, checked without running them: the
#      kind of file, the program inside being the one built and passing
#      scripts/check-windows-exe.sh, an installer that asks for no
#      administrator rights, the program's name and maker and the project's
#      version in its version resource;
#   2. the 64-bit program from the build: started, its window found by its
#      caption, a question and a name typed, Alt+A; the log in the Windows
#      directory then holds exactly that one record; View > Predictions and
#      Help > About open their windows; File > Exit ends the process with 0;
#   3. the 64-bit installer, silent (/S): on Windows XP x64, older than the
#      oldest the program supports, it installs nothing; on the prefix's own
#      Windows the program, the uninstaller, the Start menu shortcut and the
#      Add/Remove Programs entry are there; the shortcut starts the installed
#      program; the entry's quiet uninstall command removes all of it again.
#
# This kernel runs no 32-bit programs, so the 32-bit installer (the one to
# ship) is checked without running it.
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
desktop_start "$desktop_name" 1024 768
desktop_say "desktop and Wine prefix ready ($((SECONDS - stage_start)) s)"

# --- 1. Without running ----------------------------------------------------

work=$desktop_work/installers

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

# --- 2. The program from the build ----------------------------------------

log=$WINEPREFIX/drive_c/windows/varlun.txt
[[ ! -e $log ]] || desktop_fail "a new prefix already has $log"
wine_start "${made64[program]}"
program=$wine_pid
main=$(wait_for_window "$MAIN_CAPTION")
[[ ! -e $log ]] || desktop_fail "starting the program made $log"

# The question field has the focus; Tab Tab goes over Ask to the name field.
activate "$main"
before=$(date +%-m/%-d/%Y)
xdotool type --delay 30 "Will it rain?"
xdotool key Tab Tab
xdotool type --delay 30 "Ann"
xdotool key alt+a

# The one record, dated as the prefix's English (United States) short date
# (M/d/yyyy), ending in CR LF.
ends_a_line() { [[ -s $log && $(tail -c 1 "$log" | od -An -tx1) == " 0a" ]]; }
wait_for "a line in $log" "$deadline" ends_a_line
after=$(date +%-m/%-d/%Y)
text=$(cat "$log"; echo x)
text=${text%x}
shopt -s extglob
[[ $text == "Ann "@("$before"|"$after")" Question: Will it rain? Answer: "@(Yes|Maybe|No|Try again)$'\r\n' ]] ||
    desktop_fail "$log holds: $(od -c "$log" | head -n 8)"
desktop_say "Ask wrote: $(tr -d '\r' <"$log")"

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
status=0
wait "$program" || status=$?
[[ $status -eq 0 ]] || desktop_fail "the program ended with $status after File > Exit"
for caption in "$MAIN_CAPTION" "$PREDICTIONS_CAPTION" "$ABOUT_CAPTION"; do
    window_count "$caption" 0 || desktop_fail "\"$caption\" is still on the screen after File > Exit"
done
desktop_say "File > Exit ended the program with 0 ($((SECONDS - stage_start)) s)"

# --- 3. The 64-bit installer ----------------------------------------------

arp_key="HKCU\\${made64[uninstall_key]}"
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

setup=${made64[installer]}
product=$(version_value "${made64[program]}" ProductName)
publisher=$(version_value "${made64[program]}" CompanyName)

# On a Windows older than the oldest the program supports (the prefix says
# it is Windows XP x64, 5.2, for one run) the installer installs nothing and
# ends with 2, as an installer that stops at its start does.
oldest=$(sed -n 's/^set(VAROLUNE_OLDEST_WINDOWS_VERSION \(.*\))$/\1/p' cmake/OldestWindows.cmake)
[[ $oldest == 6.* || $oldest == 10.* ]] || desktop_fail "the oldest Windows is $oldest: choose an older one for this check"
wine_reg add 'HKCU\Software\Wine' /v Version /d winxp64
status=0
timeout "$deadline" "$WINE" "$setup" /S || status=$?
[[ $status -eq 2 ]] || desktop_fail "$(basename "$setup") /S on Windows XP x64 ended with $status, not 2"
arp_values && desktop_fail "$(basename "$setup") /S installed on Windows XP x64"
wine_reg delete 'HKCU\Software\Wine' /v Version
desktop_say "on Windows XP x64 the installer installed nothing (exit 2)"

timeout "$deadline" "$WINE" "$setup" /S || desktop_fail "$(basename "$setup") /S failed"
local_appdata=$(wine_folder LOCALAPPDATA)
appdata=$(wine_folder APPDATA)
install_dir="$local_appdata\\Programs\\$product"
name=$(basename "${made64[program]}")
shortcut_dir=$(wine_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs")
shortcut="$shortcut_dir/$product.lnk"
unix_install_dir=$(wine_path "$install_dir")

cmp -s "${made64[program]}" "$unix_install_dir/$name" || desktop_fail "$install_dir\\$name is not the program built"
[[ -f $unix_install_dir/uninstall.exe ]] || desktop_fail "no $install_dir\\uninstall.exe"
[[ -f $shortcut ]] || desktop_fail "no Start menu shortcut $shortcut"
arp_values || desktop_fail "no Add/Remove Programs entry $arp_key"
expect_arp DisplayName "$product"
expect_arp DisplayVersion "${made64[version]}"
expect_arp Publisher "$publisher"
expect_arp DisplayIcon "$install_dir\\$name"
expect_arp InstallLocation "$install_dir"
expect_arp UninstallString "\"$install_dir\\uninstall.exe\""
expect_arp QuietUninstallString "\"$install_dir\\uninstall.exe\" /S"
expect_arp NoModify 0x1
expect_arp NoRepair 0x1
desktop_say "installed: $install_dir, the Start menu shortcut, the Add/Remove Programs entry ($((SECONDS - stage_start)) s)"

# The shortcut opened as the desktop opens it; `start /wait` lasts as long
# as the program it starts.
wine_start start /wait "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk"
launcher=$wine_pid
main=$(wait_for_window "$MAIN_CAPTION")
started=$(tr '\0' ' ' <"/proc/$(xdotool getwindowpid "$main")/cmdline")
[[ $started == "$install_dir\\$name"* ]] || desktop_fail "the shortcut started \"$started\", not $install_dir\\$name"
desktop_say "the shortcut started $install_dir\\$name"
activate "$main"
xdotool key alt+f x
wait_for "the program started by the shortcut to end" "$deadline" ended "$launcher"

# The uninstaller copies itself away and returns at once: wait for its work.
[[ ${arp[QuietUninstallString]} =~ ^\"([^\"]+)\"\ (.*)$ ]]
uninstaller=${BASH_REMATCH[1]}
read -ra arguments <<<"${BASH_REMATCH[2]}"
timeout "$deadline" "$WINE" "$uninstaller" "${arguments[@]}" || desktop_fail "the quiet uninstall command failed"
removed() { [[ ! -e $unix_install_dir && ! -e $shortcut ]] && ! arp_values; }
wait_for "the uninstaller to remove the program, shortcut and entry" "$deadline" removed
desktop_say "uninstalled: folder, shortcut and Add/Remove Programs entry gone ($((SECONDS - stage_start)) s)"
desktop_say "passed"
