#!/usr/bin/env bash
# Renders the program's icon (forms/varolune.xpm, 32 x 32) into the PNG sizes
# the icon theme installs: whole multiples stay pixel-exact; 48 x 48 is
# resampled from the 3x image so that its pixels stay even.
set -euo pipefail
cd "$(dirname "$0")"
xpm=../forms/varolune.xpm
for size in 32 64 128; do
    convert "$xpm" -filter point -resize "${size}x${size}" -strip "icons/${size}.png"
done
convert "$xpm" -filter point -resize 96x96 -filter Lanczos -resize 48x48 -strip icons/48.png
