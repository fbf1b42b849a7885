#!/usr/bin/env bash
# Installs the build into a scratch tree and checks it the way desktops and
# software centres read it. Arguments: the build directory and the program's
# desktop id.
set -euo pipefail
build=$1
id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
for file in usr/bin/quenwick-varolune \
            usr/share/applications/$id.desktop \
            usr/share/metainfo/$id.metainfo.xml \
            usr/share/icons/hicolor/32x32/apps/$id.png \
            usr/share/icons/hicolor/48x48/apps/$id.png; do
    [[ -f "$root/$file" ]] || { echo "missing from the install tree: $file"; exit 1; }
done
[[ -x "$root/usr/bin/quenwick-varolune" ]] || { echo "the program is not executable"; exit 1; }
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
# The desktop entry starts the installed program with no arguments.
grep -qx 'Exec=quenwick-varolune' "$root/usr/share/applications/$id.desktop"
for size in 32 48; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" \
        || { echo "icon $size is not $size x $size"; exit 1; }
done
echo "install tree validates"
