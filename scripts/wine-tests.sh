#!/usr/bin/env bash
# Builds the fortune core and its tests for 32-bit Windows (mingw-w64, i686,
# posix threads, linked statically) in build-win32 and runs them under Wine.
#
#   scripts/wine-tests.sh              install what is missing, build, test
#   scripts/wine-tests.sh --deps-only  only install what is missing
#
# Every run gets a throw-away Wine prefix. The wineserver is started once,
# persistent, before anything runs under Wine (otherwise every test start
# waits for Wine's background services) and stopped at the end. It runs
# without the capability to override file permissions, so that a read-only
# file stays read-only for the tests even when they run as root.
#
# Wine for 32-bit Windows is a 32-bit Linux program. Where the kernel runs no
# 32-bit code (built without IA-32 emulation, or booted with it off), the
# 32-bit Linux programs are run by QEMU's user-mode emulator instead, through
# a binfmt_misc entry. Debian 12's QEMU 7.2 takes over a minute to start each
# Wine process (its mmap cannot place Wine's address-space reservations), so
# the emulator comes from bookworm-backports, unpacked into build-win32
# without touching the system's package sources.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-win32"
tools="$build/tools"
jobs=${VAROLUNE_JOBS:-2}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

say() { echo "wine-tests: $*"; }

install_missing() {
    local missing=() pkg
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo_cmd[@]}" dpkg --add-architecture i386
    fi
    for pkg in cmake make googletest g++-mingw-w64-i686-posix wine wine32:i386; do
        if ! dpkg-query -W -f='${db:Status-Status}\n' "$pkg" 2>/dev/null | grep -qx installed; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    say "installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
}

runs_32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

# The mirror that the system's apt sources use for this release's main suite.
debian_mirrors() {
    local suite=$1 file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            /^[[:space:]]*$/ { if (uris != "" && found) { print uris; exit } uris = ""; found = 0; next }
            /^URIs:/ { uris = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
            END { if (uris != "" && found) print uris }' "$file"
    done
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
        | sed 's/\[[^]]*\]//' | awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2 }'
}
debian_mirror() { debian_mirrors "$1" 2>/dev/null | head -n 1; }

# QEMU's i386 user-mode emulator from the backports of this Debian release,
# fetched with apt into a private list directory and unpacked into $tools.
fetch_qemu() {
    local qemu="$tools/qemu-i386"
    if [ -x "$qemu" ]; then
        echo "$qemu"
        return 0
    fi
    local codename apt_dir
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    apt_dir="$tools/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$tools/deb"
    local mirror
    mirror=$(debian_mirror "$codename")
    if [ -z "$mirror" ]; then
        say "no Debian mirror for $codename in the apt sources" >&2
        return 1
    fi
    echo "deb $mirror $codename-backports main" >"$apt_dir/sources.list"
    local apt_opts=(-o Dir::Etc::sourcelist="$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
                    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
                    -o APT::Sandbox::User=root -q)
    say "fetching qemu-user from $codename-backports" >&2
    apt-get "${apt_opts[@]}" update >&2
    (cd "$tools/deb" && rm -f ./*.deb && apt-get "${apt_opts[@]}" download "qemu-user/$codename-backports" >&2)
    dpkg-deb --fsys-tarfile "$tools"/deb/qemu-user_*.deb | tar -x -C "$tools" --strip-components=3 ./usr/bin/qemu-i386
    rm -rf "$tools/deb" "$apt_dir"
    echo "$qemu"
}

enable_32bit() {
    if runs_32bit; then
        return 0
    fi
    say "this kernel runs no 32-bit code; running Wine's 32-bit programs through QEMU"
    local qemu entry=/proc/sys/fs/binfmt_misc/varolune-i386
    qemu=$(fetch_qemu)
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    fi
    if [ -e "$entry" ]; then
        echo -1 | "${sudo_cmd[@]}" tee "$entry" >/dev/null
    fi
    # 32-bit x86 ELF executables and shared objects; F: the emulator is
    # opened now, so it works whatever the mount namespace or directory.
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":varolune-i386:M::$magic:$mask:$qemu:F" | "${sudo_cmd[@]}" tee /proc/sys/fs/binfmt_misc/register >/dev/null
    if ! runs_32bit; then
        say "32-bit Wine still does not start" >&2
        return 1
    fi
}

install_missing
enable_32bit
if [ "${1:-}" = "--deps-only" ]; then
    exit 0
fi

start=$(date +%s)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/varolune-wine.XXXXXX")
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Nothing that runs opens a window: no display.
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the Windows locale from the Unix one: English (United States)
# unless a test asks for another.
export LC_ALL=C

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap stop_wine EXIT

# The tests are listed (at build time) and run under Wine: the server and
# the prefix are ready before the build.
if [ "$(id -u)" -eq 0 ]; then
    setpriv --bounding-set=-dac_override,-dac_read_search wineserver -p
else
    wineserver -p
fi
wine wineboot -i >/dev/null 2>&1
say "Wine prefix ready after $(( $(date +%s) - start )) s"

cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DVAROLUNE_UI=OFF \
    -DVAROLUNE_WERROR=ON \
    -DVAROLUNE_TESTS=ON
cmake --build "$build" -j "$jobs"

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?

say "finished in $(( $(date +%s) - start )) s with status $status"
exit $status
