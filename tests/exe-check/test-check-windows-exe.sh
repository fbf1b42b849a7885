#!/usr/bin/env bash
# Tests scripts/check-windows-exe.sh on small Windows programs built here,
# one sound and one for each fault it must name:
#
#   test-check-windows-exe.sh CHECKER MANIFEST
#
# CHECKER is the script under test, MANIFEST the program's manifest (the sound
# programs carry it, so it is checked too). The version the programs carry is
# read where the checker reads it, from the top-level CMakeLists.txt.
# Needs mingw-w64 (x86-64 and i686), icoutils and ImageMagick.
set -euo pipefail
checker=$1
manifest=$2
root=$(cd "$(dirname "$checker")/.." && pwd)
version=$(sed -n 's/^project([^)]*VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt" | head -1)
major=${version%%.*}
minor=${version#*.}
[[ -n $major && -n $minor ]] || { echo "no project version in $root/CMakeLists.txt" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/test-check-windows-exe.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$manifest" good.manifest
# The same, asking to run as the invoker: no VirtualStore any more.
sed 's|</assembly>|<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges><requestedExecutionLevel level="asInvoker" uiAccess="false"/></requestedPrivileges></security></trustInfo></assembly>|' \
    "$manifest" >elevated.manifest
grep -q requestedExecutionLevel elevated.manifest
convert -size 32x32 xc:teal \( -clone 0 -resize 16x16 \) \( -clone 0 \) \( -clone 0 -resize 48x48 \) \
    \( -clone 0 -resize 256x256 \) -delete 0 full.ico
convert -size 32x32 xc:teal \( -clone 0 -resize 16x16 \) \( -clone 0 \) \( -clone 0 -resize 48x48 \) \
    -delete 0 no256.ico

cat >program.c <<'C'
#include <windows.h>
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { (void)i; (void)p; (void)c; (void)s; return 0; }
C
cat >program.cpp <<'C'
#include <windows.h>
#include <string>
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR c, int) { return static_cast<int>(std::string(c).size()); }
C
# What each program carries; a case overrides one of these. (No macro may
# be named like a resource type: ICON would replace the keyword.)
cat >program.rc <<'RC'
#include <winresrc.h>
#ifndef WITH_ICON
#define WITH_ICON 1
#endif
#ifndef WITH_MANIFEST
#define WITH_MANIFEST 1
#endif
#ifndef WITH_VERSION
#define WITH_VERSION 1
#endif
#ifndef NUM_MINOR
#define NUM_MINOR MINOR
#endif
#ifndef TEXT_MINOR
#define TEXT_MINOR MINOR
#endif
#define STRING_(x) #x
#define STRING(x) STRING_(x)
#if WITH_ICON == 1
1 ICON "full.ico"
#elif WITH_ICON == 2
1 ICON "no256.ico"
#endif
#if WITH_MANIFEST == 1
1 RT_MANIFEST "good.manifest"
#elif WITH_MANIFEST == 2
1 RT_MANIFEST "elevated.manifest"
#endif
#if WITH_VERSION
VS_VERSION_INFO VERSIONINFO
FILEVERSION MAJOR, NUM_MINOR, 0, 0
PRODUCTVERSION MAJOR, NUM_MINOR, 0, 0
FILETYPE VFT_APP
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904E4"
        BEGIN
            VALUE "FileVersion", STRING(MAJOR.TEXT_MINOR)
            VALUE "ProductVersion", STRING(MAJOR.TEXT_MINOR)
        END
    END
END
#endif
RC

# build NAME ARCH LANGUAGE SUBSYSTEM LINK RC-DEFINES...
build() {
    local name=$1 arch=$2 language=$3 subsystem=$4 link=$5
    shift 5
    local compiler=$arch-w64-mingw32-gcc-posix source=program.c
    [[ $language == c++ ]] && compiler=$arch-w64-mingw32-g++-posix source=program.cpp
    "$arch-w64-mingw32-windres" -DMAJOR="$major" -DMINOR="$minor" "$@" program.rc -O coff -o "$name.res.o"
    # shellcheck disable=SC2086  # LINK is a list of options
    "$compiler" -O1 "$source" "$name.res.o" -m"$subsystem" $link -o "$name.exe"
}

failures=0
# expect NAME ARCH-TO-CHECK WANTED-EXIT WANTED-MESSAGE
expect() {
    local status=0 output
    output=$("$checker" "$1.exe" "$2" 2>&1) || status=$?
    if [[ $status -ne $3 ]]; then
        echo "FAIL $1 as $2: exit $status, want $3; it said: $output"
        failures=$((failures + 1))
    elif ! grep -qF -- "$4" <<<"$output"; then
        echo "FAIL $1 as $2: no \"$4\" in: $output"
        failures=$((failures + 1))
    else
        echo "ok   $1 as $2"
    fi
}

other=$((minor + 1))
#     name              arch   language subsystem link               rc defines
build sound64           x86_64 c        windows   -static
build sound32           i686   c        windows   -static
build console           x86_64 c        console   -static
build runtime_dlls      x86_64 c++      windows   ""
build elevated          x86_64 c        windows   -static            -DWITH_MANIFEST=2
build no_manifest       x86_64 c        windows   -static            -DWITH_MANIFEST=0
build other_numbers     x86_64 c        windows   -static            -DNUM_MINOR=$other
build other_text        x86_64 c        windows   -static            -DTEXT_MINOR=$other
build no_version        x86_64 c        windows   -static            -DWITH_VERSION=0
build no256             x86_64 c        windows   -static            -DWITH_ICON=2
build no_icon           x86_64 c        windows   -static            -DWITH_ICON=0

#      name          checked as  exit message
expect sound64       x86_64      0    "PE32+ GUI program"
expect sound32       i686        0    "PE32 GUI program"
expect sound32       x86_64      1    "is not PE32+ (x86_64): file format pei-i386"
expect sound64       i686        1    "is not PE32 (i686): file format pei-x86-64"
expect console       x86_64      1    "is not a GUI program: subsystem 00000003"
expect runtime_dlls  x86_64      1    "imports libstdc++-6.dll, which Windows does not ship"
expect elevated      x86_64      1    "its manifest requests an execution level"
expect no_manifest   x86_64      1    "has no manifest resource"
expect other_numbers x86_64      1    "its file version is $major.$other.0.0, the project's is $version"
expect other_text    x86_64      1    "its FileVersion text is '$major.$other', the project's version is $version"
expect no_version    x86_64      1    "has no version resource"
expect no256         x86_64      1    "its icon has no 256x256 image"
expect no_icon       x86_64      1    "has no icon"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
