#!/usr/bin/env bash
# Fetches pugixml (XML documents and XPath) from Debian's `pugixml` source
# package. The engine compiles its single source file itself, in every build
# flavour (cmake/QuorvexPugixml.cmake), so nothing is built here.
#
# Run as root. The source lands in a machine-wide cache, outside any
# checkout, because CI works from a fresh clone in another folder:
#
#   ${QUORVEX_CACHE:-/var/cache/quorvex}/pugixml/<source version>/src/
#       unpacked pugixml source (src/pugixml.cpp, src/pugixml.hpp, ...)
#   ${QUORVEX_CACHE:-/var/cache/quorvex}/pugixml/current -> <source version>
#
# Standard output is exactly one line: the source root. Progress goes to
# standard error. When the current source version is unpacked already, the
# script only prints that line.
set -euo pipefail

CACHE_ROOT="${QUORVEX_CACHE:-/var/cache/quorvex}/pugixml"

log() { printf '[pugixml] %s\n' "$*" >&2; }
die() { printf '[pugixml] error: %s\n' "$*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || die "run as root (it edits apt sources and writes to $CACHE_ROOT)"

# shellcheck source=deb-src.sh
source "$(dirname "$0")/deb-src.sh"

mkdir -p "$CACHE_ROOT"
# Two runs at once (a developer and CI on the same machine) must not unpack
# into the same directory.
exec 9>"$CACHE_ROOT/.lock"
flock 9

VERSION=$(resolve_source_version pugixml)

VDIR="$CACHE_ROOT/${VERSION//:/_}"    # an epoch's ':' is awkward in paths
SRC="$VDIR/src"

finish() {
    # Relative link, so the cache can be moved as a whole; replaced with a
    # rename so readers never see it missing.
    local target=${VDIR##*/}
    if [[ $(readlink "$CACHE_ROOT/current" 2>/dev/null) != "$target" ]]; then
        ln -sfn "$target" "$CACHE_ROOT/.current.tmp"
        mv -T "$CACHE_ROOT/.current.tmp" "$CACHE_ROOT/current"
    fi
    printf '%s\n' "$SRC"
}

# The unpacked tree is only ever moved into place whole, so its presence
# means this version is done.
if [[ -f $SRC/src/pugixml.cpp && -f $SRC/src/pugixml.hpp ]]; then
    finish
    exit 0
fi

if ! command -v dpkg-source >/dev/null; then
    log "installing dpkg-dev (for apt-get source)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q dpkg-dev >&2
fi
log "fetching source pugixml=$VERSION"
mkdir -p "$VDIR"
rm -rf "$VDIR"/.fetch.*
fetch=$(mktemp -d "$VDIR/.fetch.XXXXXX")
# apt downloads as the unprivileged _apt user when it can write here;
# otherwise it warns and falls back to root.
chown _apt "$fetch" 2>/dev/null || true
(cd "$fetch" && apt-get source -q "pugixml=$VERSION" >&2)
unpacked=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d -name 'pugixml-*' | head -n1)
[[ -n $unpacked && -f $unpacked/src/pugixml.cpp && -f $unpacked/src/pugixml.hpp ]] \
    || die "apt-get source did not unpack a pugixml tree in $fetch"
rm -rf "$SRC"
mv "$unpacked" "$SRC"
rm -rf "$fetch"

finish
