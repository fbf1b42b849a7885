#!/usr/bin/env bash
# A Debian root of the i386 architecture with 32-bit Wine in it, for the
# stages that run the 32-bit Windows program (the one most Windows users get)
# on a host that has no 32-bit Wine of its own: Debian's 32-bit Wine is a
# package of the i386 architecture, which the tests do not add to the host.
# The Windows programs then run in it through tests/support/wine/enter-root.
#
#   scripts/i386-root.sh make DIR   makes the root in DIR, unless DIR holds one
#                                   made from the same recipe; prints what it did
#   scripts/i386-root.sh why-not    why this host cannot run the root (one line),
#                                   nothing when it can
#   scripts/i386-root.sh for BUILD  the 32-bit Wine for a 32-bit BUILD: prints
#                                   "host" when the host has one, else makes or
#                                   reuses the root BUILD/i386-root and prints
#                                   "root DIR"; where neither can be, prints why
#                                   and fails
#
# The recipe: the host's own Debian release and its own apt source list,
# read, never written (so that no mirror is named anywhere); wine and wine32
# at the version of the host's wine64, which the 64-bit prefix runs beside
# the root's 32-bit loader and whose server must speak the same protocol;
# the fonts the host's Wine draws with, as scripts/deps.sh names them
# (fonts-wine, fonts-liberation: "MS Sans Serif" is Liberation Sans; without
# it DejaVu Sans, wider, stands in); no recommended packages; the mount points
# that enter-root binds the host's directories to, the project's among them.
# Its hash is kept in the root; a changed recipe makes the root again. It
# takes mmdebstrap half a minute or so and about 0.9 GB. The host is left as
# it was: no architecture added, no apt source, no mount.
#
# As a normal user the root is made and removed through sudo, as
# scripts/deps.sh installs packages; running it then needs user namespaces.
#
# Not done here: running anything in the root (tests/support/wine/enter-root).
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)

say() { echo "i386-root: $*"; }

# The Debian source list of the host, deb822 or one-line.
sources_file() {
    local file
    for file in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
        [[ ! -s $file ]] || { echo "$file"; return; }
    done
    return 1
}

# The host's Debian release (bookworm for Debian 12), or nothing.
release() {
    # shellcheck disable=SC1091  # the host's own
    (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# The fonts that scripts/deps.sh installs for the host's Wine, on one line.
fonts() { grep -o '\bfonts-[a-z0-9-]*' "$project/scripts/deps.sh" | sort -u | tr '\n' ' '; }

# The recipe, one fact a line; its hash names the root made from it.
recipe() {
    local version
    version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null || true)
    local pin=${version:+=$version}
    echo "release $(release)"
    echo "packages wine wine32$pin libwine$pin $(fonts)"
    echo "sources $(sources_file)"
    cat "$(sources_file)"
    echo "project $project"
    # What the root is made with and how its mount points are made.
    declare -f make_root mount_points
}

# mount_points ROOT: what tests/support/wine/enter-root binds to: the host's
# 64-bit Wine and its libraries (beside the root's 32-bit loader, for a
# 64-bit prefix), the host's locales (Wine takes the Windows locale from the
# Unix one) and the project's directory.
mount_points() {
    mkdir -p "$1/usr/lib/x86_64-linux-gnu" "$1/usr/lib64" "$1/usr/lib/locale" "$1$project"
    ln -sfn usr/lib64 "$1/lib64"
    touch "$1/usr/lib/wine/wine64" "$1/usr/lib/wine/wineserver64"
}

# make_root DIR RELEASE SOURCES PACKAGE...
make_root() {
    local dir=$1 release=$2 sources=$3
    shift 3
    local packages
    packages=$(IFS=,; echo "$*")
    "${as_root[@]}" mmdebstrap --quiet --arch=i386 --variant=apt --aptopt='APT::Install-Recommends "false"' \
        --include="$packages" "$release" "$dir" "$sources"
}

# Why the root cannot run here; nothing when it can.
why_not() {
    local probe
    probe=$(mktemp)
    # A 93-byte 32-bit x86 Linux program that only exits.
    base64 -d >"$probe" <<<f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhdAAAAXQAAAAUAAAAAEAAAuAEAAAAx282A
    chmod +x "$probe"
    local runs=true
    "$probe" 2>/dev/null || runs=false
    rm -f "$probe"
    if [[ $runs == false ]]; then
        echo "this kernel runs no 32-bit programs (IA-32 emulation is off or missing)"
    elif ! "${enter[@]}" true 2>/dev/null; then
        echo "no private mount namespace can be made here (${enter[*]} failed)"
    elif ! command -v mmdebstrap >/dev/null || ! command -v arch-test >/dev/null; then
        echo "mmdebstrap or arch-test is missing (scripts/deps.sh --test installs them)"
    elif ! sources_file >/dev/null; then
        echo "this host has no Debian source list to make the root from"
    elif [[ -z $(release) ]]; then
        echo "this host names no Debian release in /etc/os-release"
    fi
}

as_root=() enter=(unshare --mount)
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
    enter=(unshare --user --map-root-user --mount)
fi

# make_or_reuse DIR: the root in DIR, made unless it is there from this recipe.
make_or_reuse() {
    local dir=$1 reason hash stamp start
    reason=$(why_not)
    [[ -z $reason ]] || { echo "$reason"; return 1; }
    hash=$(recipe | sha256sum | cut -c 1-16)
    stamp=$dir/etc/varolune-recipe
    if [[ -f $stamp && $(cat "$stamp") == "$hash" ]]; then
        say "$dir reused (recipe $hash)" >&2
        return 0
    fi
    start=$SECONDS
    [[ ! -e $dir ]] || "${as_root[@]}" rm -rf "$dir"
    [[ ! -e $dir.new ]] || "${as_root[@]}" rm -rf "$dir.new"
    mkdir -p "$(dirname "$dir")"
    say "making $dir with mmdebstrap (recipe $hash)" >&2
    # shellcheck disable=SC2046  # the packages, one a word
    if ! make_root "$dir.new" "$(release)" "$(sources_file)" \
        $(recipe | sed -n 's/^packages //p') >&2; then
        "${as_root[@]}" rm -rf "$dir.new"
        echo "the i386 root could not be made (mmdebstrap failed, see above)"
        return 1
    fi
    if ! "${as_root[@]}" bash -c "$(declare -f mount_points); project='$project'; mount_points '$dir.new'" ||
        ! "${as_root[@]}" tee "$dir.new/etc/varolune-recipe" <<<"$hash" >/dev/null ||
        ! "${as_root[@]}" mv "$dir.new" "$dir"; then
        "${as_root[@]}" rm -rf "$dir.new"
        echo "the i386 root $dir could not be finished"
        return 1
    fi
    say "$dir made in $((SECONDS - start)) s, $(du -sh "$dir" 2>/dev/null | cut -f 1)" >&2
}

case ${1:-} in
    why-not)
        why_not
        ;;
    make)
        make_or_reuse "${2:?usage: scripts/i386-root.sh make DIR}" || exit 1
        ;;
    for)
        build=${2:?usage: scripts/i386-root.sh for BUILD}
        if [[ -x /usr/lib/wine/wine ]]; then
            echo host
        else
            make_or_reuse "$build/i386-root" || exit 1
            echo "root $(cd "$build/i386-root" && pwd)"
        fi
        ;;
    *)
        echo "usage: scripts/i386-root.sh make DIR | why-not | for BUILD" >&2
        exit 2
        ;;
esac
