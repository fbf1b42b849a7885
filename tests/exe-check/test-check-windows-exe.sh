#!/usr/bin/env bash
# Tests scripts/check-windows-exe.sh on small Windows programs built here,
# one sound and one for each fault it must name:
#
#   test-check-windows-exe.sh CHECKER MANIFEST DEFINITIONS LINK-OPTIONS
#
# CHECKER is the script under test, MANIFEST the program's manifest (the sound
# programs carry it, so it is checked too), DEFINITIONS and LINK-OPTIONS what
# the build gives every Windows program for the oldest Windows supported
# (cmake/OldestWindows.cmake): -D_WIN32_WINNT=... and the PE header's
# versions. The version the programs carry is read where the checker reads
# it, from the top-level CMakeLists.txt.
# Needs mingw-w64 (x86-64 and i686), icoutils and ImageMagick.
set -euo pipefail
checker=$1
manifest=$2
definitions=$3
link_options=$4
root=$(cd "$(dirname "$checker")/.." && pwd)
version=$(sed -n 's/^project([^)]*VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt" | head -1)
major=${version%%.*}
minor=${version#*.}
[[ -n $major && -n $minor ]] || { echo "no project version in $root/CMakeLists.txt" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/test-check-windows-exe.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$manifest" good.manifest
# The same without the Windows versions it was made for.
python3 - "$manifest" >no_supported_os.manifest <<'PY'
import re, sys
text = open(sys.argv[1]).read()
print(re.sub(r"<compatibility.*?</compatibility>", "", text, flags=re.S), end="")
PY
! grep -q supportedOS no_supported_os.manifest
# The same, asking to run as the invoker: no VirtualStore any more.
sed 's|</assembly>|<trustInfo xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges><requestedExecutionLevel level="asInvoker" uiAccess="false"/></requestedPrivileges></security></trustInfo></assembly>|' \
    "$manifest" >elevated.manifest
grep -q requestedExecutionLevel elevated.manifest
# The same, aware of the system's dpi only, as the program once was; and with
# its dpiAwareness in the namespace of dpiAware, where Windows does not look.
python3 - "$manifest" >system_dpi.manifest <<'PY'
import re, sys
text = open(sys.argv[1]).read()
text = re.sub(r"\s*<dpiAwareness[^>]*>.*?</dpiAwareness>", "", text, flags=re.S)
print(re.sub(r">true/pm<", ">true<", text), end="")
PY
grep -q '>true<' system_dpi.manifest && ! grep -q dpiAwareness system_dpi.manifest
sed 's|SMI/2016/WindowsSettings|SMI/2005/WindowsSettings|' "$manifest" >dpi_namespace.manifest
grep -q 'dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2005' dpi_namespace.manifest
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
# Programs that import one function a Windows older than theirs lacks, or
# that the checker cannot place.
cat >newer_guarded.c <<'C'
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#include <windows.h>
/* Windows 7; the headers declare it from _WIN32_WINNT 0x0601 on. */
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) {
    PROCESSOR_NUMBER n; (void)i; (void)p; (void)c; (void)s; GetCurrentProcessorNumberEx(&n); return n.Number; }
C
cat >newer_unguarded.c <<'C'
#include <windows.h>
/* Windows 8; the headers declare it whatever _WIN32_WINNT says. */
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) {
    FILETIME t; (void)i; (void)p; (void)c; (void)s; GetSystemTimePreciseAsFileTime(&t); return (int)t.dwLowDateTime; }
C
cat >undeclared.c <<'C'
#include <windows.h>
/* Exported by kernel32.dll, declared by no header. */
__declspec(dllimport) BOOL WINAPI BaseFlushAppcompatCache(void);
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { (void)i; (void)p; (void)c; (void)s; return BaseFlushAppcompatCache(); }
C
cat >crt_unlisted.c <<'C'
#include <windows.h>
#include <stdlib.h>
static int Compare(const void *a, const void *b) { return *(const char *)a - *(const char *)b; }
int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { (void)i; (void)p; (void)s; qsort(c, 2, 1, Compare); return c[0]; }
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
#elif WITH_MANIFEST == 3
1 RT_MANIFEST "no_supported_os.manifest"
#elif WITH_MANIFEST == 4
1 RT_MANIFEST "system_dpi.manifest"
#elif WITH_MANIFEST == 5
1 RT_MANIFEST "dpi_namespace.manifest"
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

# build NAME ARCH SOURCE SUBSYSTEM HEADER LINK RC-DEFINES...: SOURCE is c
# (program.c), c++ (program.cpp) or another C file; HEADER is oldest (the
# header versions of the oldest Windows supported) or linker (the linker's
# own).
build() {
    local name=$1 arch=$2 source=$3 subsystem=$4 header=$5 link=$6
    shift 6
    local compiler=$arch-w64-mingw32-gcc-posix versions=$link_options
    case $source in
        c) source=program.c ;;
        c++) compiler=$arch-w64-mingw32-g++-posix source=program.cpp ;;
    esac
    [[ $header == oldest ]] || versions=""
    "$arch-w64-mingw32-windres" -DMAJOR="$major" -DMINOR="$minor" "$@" program.rc -O coff -o "$name.res.o"
    # shellcheck disable=SC2086  # the definitions and options are lists
    "$compiler" -O1 $definitions "$source" "$name.res.o" -m"$subsystem" $versions $link -o "$name.exe"
}

failures=0
# expect NAME ARCH-TO-CHECK WANTED-EXIT WANTED-MESSAGE [CHECKER]
expect() {
    local status=0 output
    output=$("${5:-$checker}" "$1.exe" "$2" 2>&1) || status=$?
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
#     name            arch   source            subsystem header link     rc defines
build sound64         x86_64 c                 windows   oldest -static
build sound32         i686   c                 windows   oldest -static
build sound_cxx       x86_64 c++               windows   oldest -static
build console         x86_64 c                 console   oldest -static
build runtime_dlls    x86_64 c++               windows   oldest ""
build old_header      x86_64 c                 windows   linker -static
build newer_guarded   x86_64 newer_guarded.c   windows   oldest -static
build newer_unguarded x86_64 newer_unguarded.c windows   oldest -static
build undeclared      x86_64 undeclared.c      windows   oldest -static
build crt_unlisted    x86_64 crt_unlisted.c    windows   oldest -static
build no_supported_os x86_64 c                 windows   oldest -static   -DWITH_MANIFEST=3
build elevated        x86_64 c                 windows   oldest -static   -DWITH_MANIFEST=2
build system_dpi      x86_64 c                 windows   oldest -static   -DWITH_MANIFEST=4
build dpi_namespace   x86_64 c                 windows   oldest -static   -DWITH_MANIFEST=5
build no_manifest     x86_64 c                 windows   oldest -static   -DWITH_MANIFEST=0
build other_numbers   x86_64 c                 windows   oldest -static   -DNUM_MINOR=$other
build other_text      x86_64 c                 windows   oldest -static   -DTEXT_MINOR=$other
build no_version      x86_64 c                 windows   oldest -static   -DWITH_VERSION=0
build no256           x86_64 c                 windows   oldest -static   -DWITH_ICON=2
build no_icon         x86_64 c                 windows   oldest -static   -DWITH_ICON=0

# The checker in a tree whose oldest Windows is XP: the runtime's own
# GetTickCount64 (winpthreads, in every C++ program) is newer than that.
mkdir -p xp/scripts xp/cmake
cp "$checker" xp/scripts/
cp "$root/CMakeLists.txt" xp/
sed -e 's/^set(VAROLUNE_OLDEST_WINDOWS_VERSION .*)$/set(VAROLUNE_OLDEST_WINDOWS_VERSION 5.1)/' \
    -e 's/^set(VAROLUNE_OLDEST_WINDOWS ".*")$/set(VAROLUNE_OLDEST_WINDOWS "Windows XP")/' \
    "$root/cmake/OldestWindows.cmake" >xp/cmake/OldestWindows.cmake
grep -q '^set(VAROLUNE_OLDEST_WINDOWS_VERSION 5.1)$' xp/cmake/OldestWindows.cmake
xp_checker=$work/xp/scripts/$(basename "$checker")

#      name            checked as exit message [checker]
expect sound64         x86_64     0    "PE32+ GUI program"
expect sound32         i686       0    "PE32 GUI program"
expect sound_cxx       x86_64     0    "PE32+ GUI program"
expect old_header      x86_64     1    "its PE header's OS version is 4.0, not"
expect old_header      x86_64     1    "its PE header's subsystem version is 5.2, not"
expect newer_guarded   x86_64     1    "imports GetCurrentProcessorNumberEx from kernel32.dll, which the headers declare only for a Windows newer than"
expect newer_unguarded x86_64     1    "imports GetSystemTimePreciseAsFileTime from kernel32.dll, which came with Windows 6.2, newer than"
expect undeclared      x86_64     1    "imports BaseFlushAppcompatCache from kernel32.dll, which no header of mingw-w64 declares"
expect crt_unlisted    x86_64     1    "imports qsort from msvcrt.dll, which is not on the list"
expect no_supported_os x86_64     1    "its manifest does not name Windows 6.0 as supported"
expect sound_cxx       x86_64     1    "imports GetTickCount64 from kernel32.dll, which the headers declare only for a Windows newer than 5.1 (Windows XP" "$xp_checker"
expect sound32       x86_64      1    "is not PE32+ (x86_64): file format pei-i386"
expect sound64       i686        1    "is not PE32 (i686): file format pei-x86-64"
expect console       x86_64      1    "is not a GUI program: subsystem 00000003"
expect runtime_dlls  x86_64      1    "imports libstdc++-6.dll, which Windows does not ship"
expect elevated      x86_64      1    "its manifest requests an execution level"
expect no_manifest   x86_64      1    "has no manifest resource"
expect system_dpi    x86_64      1    "its manifest does not ask for per-monitor dpi awareness version 2"
expect system_dpi    x86_64      1    "its manifest does not ask Windows 8.1 and older for per-monitor dpi awareness"
expect dpi_namespace x86_64      1    "its manifest does not ask for per-monitor dpi awareness version 2"
expect other_numbers x86_64      1    "its file version is $major.$other.0.0, the project's is $version"
expect other_text    x86_64      1    "its FileVersion text is '$major.$other', the project's version is $version"
expect no_version    x86_64      1    "has no version resource"
expect no256         x86_64      1    "its icon has no 256x256 image"
expect no_icon       x86_64      1    "has no icon"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
