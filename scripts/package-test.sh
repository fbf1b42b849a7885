#!/usr/bin/env bash
# Makes the Debian package from a build, installs it with apt, and starts the
# installed program on Qt's offscreen platform: it must come up, keep
# running, and quit cleanly (exit code 0) when asked to end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/quenwick-varolune_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "$PWD/$deb" >/dev/null
installed=$(command -v quenwick-varolune)
echo "installed: $installed"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen "$installed" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "the installed program did not stay up"
    exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [[ $status -ne 0 ]]; then
    echo "the installed program ended with status $status when asked to quit"
    exit 1
fi
echo "the installed program came up and quit cleanly"
