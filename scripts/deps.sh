#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run
# (`deps.sh`), or also everything its tests need (`deps.sh --test`).
# Only what is missing is installed; as a normal user it asks sudo.
set -euo pipefail

# python3 reads the window forms at build time (forms/make_form_tables.py).
packages=(cmake ninja-build g++ pkgconf python3 qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation)
if [[ "${1:-}" == --test ]]; then
    packages+=(googletest libgtest-dev libbenchmark-dev locales-all clang libclang-rt-14-dev
               xvfb xauth x11-apps imagemagick desktop-file-utils appstream dpkg-dev file
               qt6-base-private-dev lintian g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64
               at-spi2-core dbus python3-pyatspi gir1.2-atspi-2.0 openbox x11-utils
               nsis fonts-wine fonts-dejavu-core xdotool p7zip-full icoutils libx11-dev weston qt6-wayland)
    # The i386 root with 32-bit Wine, on a host without one (scripts/i386-root.sh).
    packages+=(mmdebstrap arch-test)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
