#!/usr/bin/env bash
# Checks a built Windows program without running it:
#
#   scripts/check-windows-exe.sh EXE i686|x86_64
#
#   - PE32 for i686 (the program that ships), PE32+ for x86_64 (its tested
#     twin), and a GUI program (subsystem 2);
#   - it imports only DLLs that every Windows since XP ships (no runtime DLL
#     of the compiler: libgcc, libstdc++ and winpthread are linked in);
#   - a manifest resource that requests no execution level (so that an
#     ordinary user's writes to the Windows directory go to their
#     VirtualStore), asks for system dpi awareness and Common Controls 6;
#   - a version resource with the project's version (project(... VERSION)
#     in the top-level CMakeLists.txt), in its numbers and its texts;
#   - an icon with 16, 32, 48 and 256 pixel images.
# Prints every fault it finds, each naming what is wrong, and exits 1 if there
# was one. Needs binutils-mingw-w64 (objdump), icoutils (wrestool, icotool)
# and python3.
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

faults=0
fault() { echo "check-windows-exe: $exe: $*" >&2; faults=$((faults + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/check-windows-exe.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! x86_64-w64-mingw32-objdump -p "$exe" >"$work/headers" 2>"$work/objdump.err"; then
    fault "not a PE file objdump can read: $(head -1 "$work/objdump.err")"
    exit 1
fi

# Format and subsystem.
format=$(sed -n 's/.*file format \(.*\)$/\1/p' "$work/headers" | head -1)
magic=$(awk '$1 == "Magic" {print $2; exit}' "$work/headers")
[[ $format == "$want_format" && $magic == "$want_magic" ]] ||
    fault "is not $kind ($arch): file format ${format:-?}, optional header magic ${magic:-?}"
subsystem=$(awk '$1 == "Subsystem" {print $2; exit}' "$work/headers")
[[ $subsystem == 00000002 ]] || fault "is not a GUI program: subsystem ${subsystem:-none} (want 00000002, Windows GUI)"

# Imported DLLs.
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$work/headers")
[[ -n $imports ]] || fault "imports no DLL at all (not a program objdump understood?)"
while read -r dll; do
    [[ -z $dll ]] && continue
    lower=${dll,,}
    grep -qw -- "$lower" <<<"$allowed_dlls" || fault "imports $dll, which Windows does not ship"
done <<<"$imports"

# Resources.
wrestool -l "$exe" >"$work/resources" 2>/dev/null || fault "has no resources wrestool can list"

# Manifest (type 24).
if wrestool -x --raw -t 24 "$exe" >"$work/manifest" 2>/dev/null && [[ -s $work/manifest ]]; then
    grep -q '<assembly' "$work/manifest" || fault "its manifest is no assembly manifest"
    grep -Eq 'requestedExecutionLevel|trustInfo' "$work/manifest" &&
        fault "its manifest requests an execution level (no VirtualStore for the log)"
    grep -Eq '<dpiAware[^>]*>[[:space:]]*true[[:space:]]*<' "$work/manifest" ||
        fault "its manifest does not declare system dpi awareness"
    grep -q 'Microsoft.Windows.Common-Controls' "$work/manifest" ||
        fault "its manifest does not ask for Common Controls 6 (the close button's glyph needs them)"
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
echo "check-windows-exe: $exe: $kind GUI program, imports $(echo $imports), manifest, version $project_version, icon 16/32/48/256: all right"
