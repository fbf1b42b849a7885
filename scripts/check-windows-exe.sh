#!/usr/bin/env bash
# Checks a built Windows program without running it:
#
#   scripts/check-windows-exe.sh EXE i686|x86_64
#
#   - PE32 for i686 (the program that ships), PE32+ for x86_64 (its tested
#     twin), and a GUI program (subsystem 2);
#   - it asks for the oldest Windows the project supports
#     (cmake/OldestWindows.cmake) in its PE header, as OS and subsystem
#     version, and imports nothing newer: every function it takes from a
#     Windows DLL is one that mingw-w64's headers declare with _WIN32_WINNT
#     set to that Windows (a probe compiled with the cross compiler) and not
#     on the list below of newer ones the headers declare anyway; what it
#     takes from msvcrt.dll, whose headers know no Windows versions, is on
#     the list of msvcrt.dll functions known to every supported Windows;
#   - it imports only DLLs that Windows ships (no runtime DLL of the
#     compiler: libgcc, libstdc++ and winpthread are linked in);
#   - a manifest resource that requests no execution level (so that an
#     ordinary user's writes to the Windows directory go to their
#     VirtualStore), asks for per-monitor dpi awareness (dpiAwareness
#     PerMonitorV2 first, then PerMonitor, in the 2016 namespace, and dpiAware
#     true/pm in the 2005 one, for Windows 8.1 and older) and Common Controls 6, and
#     names as supportedOS exactly the Windows versions from the oldest
#     supported on;
#   - a version resource with the project's version (project(... VERSION)
#     in the top-level CMakeLists.txt), in its numbers and its texts;
#   - an icon with 16, 32, 48 and 256 pixel images.
# Prints every fault it finds, each naming what is wrong, and exits 1 if there
# was one. Needs binutils-mingw-w64 (objdump), the mingw-w64 C compiler for
# ARCH (gcc-mingw-w64-*-posix), icoutils (wrestool, icotool) and python3.
set -uo pipefail

usage() { echo "usage: scripts/check-windows-exe.sh EXE i686|x86_64" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
exe=$1
arch=$2
case $arch in
    i686) want_format=pei-i386; want_magic=010b; kind=PE32 ;;
    x86_64) want_format=pei-x86-64; want_magic=020b; kind=PE32+ ;;
    *) usage ;;
esac
[[ -f $exe ]] || { echo "check-windows-exe: $exe: no such file" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)

# The DLLs a program may import: those that Windows itself ships.
allowed_dlls="kernel32.dll user32.dll gdi32.dll comctl32.dll msvcrt.dll advapi32.dll shell32.dll
ole32.dll oleaut32.dll comdlg32.dll shlwapi.dll version.dll winmm.dll uxtheme.dll"
# The headers that declare what those DLLs export (msvcrt.dll aside).
probe_headers="windows.h commctrl.h shlobj.h shlwapi.h uxtheme.h"

# Functions of those DLLs that came with Windows 7 or later but that
# mingw-w64's headers declare whatever _WIN32_WINNT says, each with the
# _WIN32_WINNT of the Windows that brought it.
unguarded_functions="
0x0601 CreateRemoteThreadEx
0x0602 GetSystemTimePreciseAsFileTime
0x0602 WaitOnAddress
0x0602 WakeByAddressAll
0x0602 WakeByAddressSingle
0x0602 AddDllDirectory
0x0602 RemoveDllDirectory
0x0602 SetDefaultDllDirectories
"

# What a program may import from msvcrt.dll, whose headers know no Windows
# versions: the C runtime's start-up and the functions the program and its
# runtime (libstdc++, winpthreads) use, each in msvcrt.dll since before
# Windows Vista on its architecture (mingw-w64 emulates those an older
# msvcrt.dll lacks, such as ___lc_codepage_func for 32-bit Windows, rather
# than importing them). A function not named here is a fault until someone
# has made sure the oldest supported Windows has it and added it.
msvcrt_functions="
__C_specific_handler ___lc_codepage_func ___mb_cur_max_func __getmainargs __initenv __iob_func __mb_cur_max
__p__acmdln __p__commode __p__fmode __set_app_type __setusermatherr _acmdln _amsg_exit
_beginthreadex _cexit _close _commode _endthreadex _errno _fmode _initterm _iob _onexit _read
_setjmp _setjmp3 _strdup _ultoa abort atoi calloc exit fprintf fputc fputs free fwrite localeconv
longjmp malloc memchr memcmp memcpy memmove memset printf realloc setlocale signal strchr strcmp
strerror strlen strncmp tolower vfprintf wcslen
"

faults=0
fault() { echo "check-windows-exe: $exe: $*" >&2; faults=$((faults + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/check-windows-exe.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! x86_64-w64-mingw32-objdump -p "$exe" >"$work/headers" 2>"$work/objdump.err"; then
    fault "not a PE file objdump can read: $(head -1 "$work/objdump.err")"
    exit 1
fi

# The oldest Windows supported: "6.0" and its name.
oldest_fact=$root/cmake/OldestWindows.cmake
oldest=$(sed -n 's/^set(VAROLUNE_OLDEST_WINDOWS_VERSION \([0-9]*\.[0-9]*\))$/\1/p' "$oldest_fact" 2>/dev/null)
oldest_name=$(sed -n 's/^set(VAROLUNE_OLDEST_WINDOWS "\(.*\)")$/\1/p' "$oldest_fact" 2>/dev/null)
# Each Windows a manifest can name: "6.0 {e2011457-...}".
supported_os=$(sed -n 's/^[[:space:]]*"\([0-9]*\.[0-9]*\) \({[-0-9a-f]*}\)".*/\1 \2/p' "$oldest_fact" 2>/dev/null)
[[ -n $oldest && -n $oldest_name && -n $supported_os ]] ||
    fault "cannot read the oldest Windows supported and the supportedOS Ids from $oldest_fact"
# _WIN32_WINNT of a version: 0x0600 for 6.0.
winnt() { printf '0x%02x%02x' "${1%.*}" "${1#*.}"; }
oldest_text="${oldest:-?} (${oldest_name:-?}, the oldest Windows supported)"

# Format and subsystem.
format=$(sed -n 's/.*file format \(.*\)$/\1/p' "$work/headers" | head -1)
magic=$(awk '$1 == "Magic" {print $2; exit}' "$work/headers")
[[ $format == "$want_format" && $magic == "$want_magic" ]] ||
    fault "is not $kind ($arch): file format ${format:-?}, optional header magic ${magic:-?}"
subsystem=$(awk '$1 == "Subsystem" {print $2; exit}' "$work/headers")
[[ $subsystem == 00000002 ]] || fault "is not a GUI program: subsystem ${subsystem:-none} (want 00000002, Windows GUI)"

# The Windows its header asks for.
header_version() {
    awk -v major="Major$1Version" -v minor="Minor$1Version" '
        $1 == major { a = $2 } $1 == minor { b = $2 } END { if (a != "" && b != "") print a "." b }' "$work/headers"
}
if [[ -n $oldest ]]; then
    for field in OSystem:OS Subsystem:subsystem; do
        version=$(header_version "${field%:*}")
        [[ $version == "$oldest" ]] ||
            fault "its PE header's ${field#*:} version is ${version:-missing}, not $oldest_text"
    done
fi

# Imported DLLs.
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers")
[[ -n $imports ]] || fault "imports no DLL at all (not a program objdump understood?)"
while read -r dll; do
    [[ -z $dll ]] && continue
    lower=${dll,,}
    grep -qw -- "$lower" <<<"$allowed_dlls" || fault "imports $dll, which Windows does not ship"
done <<<"$imports"

# Imported functions, one "dll name" a line: objdump's lines of hint and name
# under each "DLL Name:".
awk '/^The .* Tables/ { dll = "" } /DLL Name:/ { dll = tolower($3); next }
     dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ { print dll, $3 }' "$work/headers" >"$work/functions"

# probe WINNT: the names among $work/probe-names that the headers do not
# declare with _WIN32_WINNT (and WINVER) at WINNT; fails when the probe does
# not compile for any other reason.
probe() {
    {
        printf '#include <%s>\n' $probe_headers
        echo 'void probe(void) {'
        sed 's/.*/    (void)\&&;/' "$work/probe-names"
        echo '}'
    } >"$work/probe.c"
    LC_ALL=C "$arch-w64-mingw32-gcc-posix" -fsyntax-only -D_WIN32_WINNT="$1" -DWINVER="$1" "$work/probe.c" \
        >"$work/probe.log" 2>&1 && return 0
    local undeclared other
    undeclared=$(sed -n "s/.*error: '\([A-Za-z_0-9]*\)' undeclared.*/\1/p" "$work/probe.log" | sort -u)
    other=$(grep -v "error: '[A-Za-z_0-9]*' undeclared" "$work/probe.log" | grep -m1 -E 'error|not found' || true)
    if [[ -z $undeclared || -n $other ]]; then
        echo "the probe of its imports failed: ${other:-$(head -1 "$work/probe.log")}" >&2
        return 1
    fi
    echo "$undeclared"
}

if [[ -n $oldest ]]; then
    oldest_winnt=$(winnt "$oldest")
    awk '$1 != "msvcrt.dll" { print $2 }' "$work/functions" | sort -u >"$work/probe-names"
    if [[ -s $work/probe-names ]]; then
        if ! hidden=$(probe "$oldest_winnt" 2>"$work/probe.err"); then
            fault "$(cat "$work/probe.err")"
        elif [[ -n $hidden ]]; then
            # Hidden at the oldest Windows: newer, or declared by no header.
            printf '%s\n' $hidden >"$work/probe-names"
            if ! unknown=$(probe 0x0A00 2>"$work/probe.err"); then
                fault "$(cat "$work/probe.err")"
            else
                for name in $hidden; do
                    dll=$(awk -v n="$name" '$2 == n { print $1; exit }' "$work/functions")
                    if grep -qx -- "$name" <<<"$unknown"; then
                        fault "imports $name from $dll, which no header of mingw-w64 declares, so its Windows version is unknown"
                    else
                        fault "imports $name from $dll, which the headers declare only for a Windows newer than $oldest_text"
                    fi
                done
            fi
        fi
    fi
    while read -r since name; do
        [[ -n $name ]] || continue
        (( since > oldest_winnt )) || continue
        dll=$(awk -v n="$name" '$1 != "msvcrt.dll" && $2 == n { print $1; exit }' "$work/functions")
        [[ -z $dll ]] || fault "imports $name from $dll, which came with Windows $((since >> 8)).$((since & 255)), newer than $oldest_text"
    done <<<"$unguarded_functions"
fi
while read -r dll name; do
    [[ $dll == msvcrt.dll ]] || continue
    grep -qw -- "$name" <<<"$msvcrt_functions" ||
        fault "imports $name from msvcrt.dll, which is not on the list of msvcrt.dll functions known to be in ${oldest_name:-the oldest Windows supported}"
done <"$work/functions"

# Resources.
wrestool -l "$exe" >"$work/resources" 2>/dev/null || fault "has no resources wrestool can list"

# Manifest (type 24).
if wrestool -x --raw -t 24 "$exe" >"$work/manifest" 2>/dev/null && [[ -s $work/manifest ]]; then
    grep -q '<assembly' "$work/manifest" || fault "its manifest is no assembly manifest"
    grep -Eq 'requestedExecutionLevel|trustInfo' "$work/manifest" &&
        fault "its manifest requests an execution level (no VirtualStore for the log)"
    dpi_problems=$(python3 - "$work/manifest" <<'PY'
import sys, xml.etree.ElementTree as tree
settings = "{urn:schemas-microsoft-com:asm.v3}windowsSettings"
try:
    root = tree.parse(sys.argv[1]).getroot()
except tree.ParseError as error:
    print(f"its manifest is no well-formed XML ({error})")
    sys.exit()
def values(namespace, name):
    return [(element.text or "").strip() for block in root.iter(settings)
            for element in block.findall(f"{{http://schemas.microsoft.com/SMI/{namespace}/WindowsSettings}}{name}")]
awareness = [[v.strip() for v in text.split(",")] for text in values("2016", "dpiAwareness")]
if not any(v[:1] == ["PerMonitorV2"] and "PerMonitor" in v[1:] for v in awareness):
    print("its manifest does not ask for per-monitor dpi awareness version 2 "
          "(dpiAwareness PerMonitorV2, PerMonitor in the 2016 windowsSettings namespace)")
if "true/pm" not in [v.lower() for v in values("2005", "dpiAware")]:
    print("its manifest does not ask Windows 8.1 and older for per-monitor dpi awareness "
          "(dpiAware true/pm in the 2005 windowsSettings namespace)")
PY
)
    [[ -n $dpi_problems ]] && while read -r line; do fault "$line"; done <<<"$dpi_problems"
    grep -q 'Microsoft.Windows.Common-Controls' "$work/manifest" ||
        fault "its manifest does not ask for Common Controls 6 (the close button's glyph needs them)"
    # supportedOS: each Windows from the oldest supported on, no other.
    named=$(grep -o '<supportedOS[^>]*Id="{[^}]*}"' "$work/manifest" | grep -o '{[^}]*}' | tr 'A-F' 'a-f')
    if [[ -n $oldest ]]; then
        while read -r version id; do
            if (( $(winnt "$version") >= $(winnt "$oldest") )); then
                grep -qxF -- "$id" <<<"$named" ||
                    fault "its manifest does not name Windows $version as supported (supportedOS $id)"
            else
                grep -qxF -- "$id" <<<"$named" &&
                    fault "its manifest names Windows $version as supported, older than $oldest_text"
            fi
        done <<<"$supported_os"
    fi
    for id in $named; do
        grep -qF -- "$id" <<<"$supported_os" || fault "its manifest names an unknown supportedOS $id"
    done
else
    fault "has no manifest resource"
fi

# Version (type 16) against the project's version.
project_version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt" | head -1)
if [[ -z $project_version ]]; then
    fault "cannot read the project's version from $root/CMakeLists.txt"
elif wrestool -x --raw -t 16 "$exe" >"$work/version" 2>/dev/null && [[ -s $work/version ]]; then
    problems=$(python3 - "$work/version" "$project_version" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
parts = [int(p) for p in sys.argv[2].split(".")]
parts += [0] * (4 - len(parts))
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    print("its version resource has no fixed file information")
    sys.exit()
fms, fls, pms, pls = struct.unpack_from("<4I", data, at + 8)
want = (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
def text(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
if (fms, fls) != want:
    print(f"its file version is {text(fms, fls)}, the project's is {sys.argv[2]}")
if (pms, pls) != want:
    print(f"its product version is {text(pms, pls)}, the project's is {sys.argv[2]}")
for key in ("FileVersion", "ProductVersion"):
    k = (key + "\0").encode("utf-16-le")
    i = data.find(k)
    if i < 0:
        print(f"its version resource has no {key} text")
        continue
    i += len(k)
    i += (-i) % 4  # the value starts on a 32-bit boundary
    end = data.find(b"\0\0", i)
    while end >= 0 and (end - i) % 2:
        end = data.find(b"\0\0", end + 1)
    value = data[i:end].decode("utf-16-le")
    if value != sys.argv[2]:
        print(f"its {key} text is {value!r}, the project's version is {sys.argv[2]}")
PY
)
    [[ -n $problems ]] && while read -r line; do fault "$line"; done <<<"$problems"
else
    fault "has no version resource"
fi

# Icon: the first group icon, with the four sizes.
if wrestool -x -t 14 "$exe" >"$work/icon.ico" 2>/dev/null && [[ -s $work/icon.ico ]]; then
    sizes=$(icotool -l "$work/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p')
    for size in 16x16 32x32 48x48 256x256; do
        grep -qx "$size" <<<"$sizes" || fault "its icon has no $size image (has: $(echo $sizes))"
    done
else
    fault "has no icon"
fi

if ((faults > 0)); then
    echo "check-windows-exe: $exe: $faults fault(s)" >&2
    exit 1
fi
echo "check-windows-exe: $exe: $kind GUI program for $oldest_name ($oldest) and later, imports $(echo $imports)" \
    "($(wc -l <"$work/functions") functions, none newer), manifest, version $project_version, icon 16/32/48/256: all right"
