#!/usr/bin/env bash
# Makes the Debian package from a build (default build-test) and checks it
# without installing it: its control fields and dependencies, its file list,
# lintian (no errors; warnings are shown), and the program started from the
# package's contents unpacked into a temporary root.
#
# With CI=true (a throw-away machine) it also installs the package with apt,
# starts the installed program, and purges the package again, also on failure.
#
# A program is started on Qt's offscreen platform with a home of its own: it
# must come up, keep running, and quit cleanly (exit code 0) when asked to end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
say() { echo "package-test: $*"; }
fail() { say "$*" >&2; exit 1; }

# Everything made here, lintian's caches too, goes to one temporary directory.
work=$(mktemp -d)
export TMPDIR=$work
pid=
installed=false
cleanup() {
    [[ -z $pid ]] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    if [[ $installed == true ]]; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -q quenwick-varolune >/dev/null
        say "purged the package"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# start_and_quit PROGRAM
start_and_quit() {
    local home
    home=$(mktemp -d)
    mkdir -m 700 "$home/runtime"
    HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=offscreen "$1" &
    pid=$!
    sleep 3
    kill -0 "$pid" 2>/dev/null || fail "$1 did not stay up"
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=
    [[ $status -eq 0 ]] || fail "$1 ended with status $status when asked to quit"
    say "$1 came up and quit cleanly"
}

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(echo "$work"/package/quenwick-varolune_*.deb)
[[ -f $deb ]] || fail "cpack made no package"
say "$(basename "$deb")"

# Control fields and dependencies.
dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends Recommends
[[ $(dpkg-deb --field "$deb" Package) == quenwick-varolune ]] || fail "wrong package name"
[[ $(dpkg-deb --field "$deb" Architecture) == $(dpkg --print-architecture) ]] || fail "wrong architecture"
depends=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | awk '{ print $1 }')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation; do
    grep -qxF "$package" <<<"$depends" || fail "Depends lacks $package"
done
# Qt's Wayland platform plugin, for the windows to open natively on a Wayland desktop.
recommends=$(dpkg-deb --field "$deb" Recommends | tr ',' '\n' | awk '{ print $1 }')
grep -qxF qt6-wayland <<<"$recommends" || fail "Recommends lacks qt6-wayland"

# The file list: the program, its desktop entry, metainfo and icons.
id=com.example.QuenwickVarolune
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/quenwick-varolune ./usr/share/applications/$id.desktop \
            ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/{32x32,48x48,64x64,128x128}/apps/$id.png; do
    grep -qxF "$file" <<<"$files" || fail "$file is not in the package"
done
say "control fields and file list as expected"

# Debian's package checker: errors fail, warnings are shown.
lintian --allow-root --tag-display-limit 0 "$deb" || fail "lintian found errors"
say "lintian found no errors"

# The program from the package's contents, unpacked.
dpkg-deb -x "$deb" "$work/root"
start_and_quit "$work/root/usr/bin/quenwick-varolune"

if [[ ${CI:-} == true ]]; then
    installed=true
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "$deb" >/dev/null
    [[ $(command -v quenwick-varolune) == /usr/bin/quenwick-varolune ]] || fail "the installed program is not found"
    start_and_quit /usr/bin/quenwick-varolune
fi
