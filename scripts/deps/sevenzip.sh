#!/usr/bin/env bash
# Builds 7-Zip's format engine (7z.dll) for Windows x64 and x86 from Debian's
# `7zip` source package, with the mingw-w64 cross compilers.
#
#   scripts/deps/sevenzip.sh [win64] [win32]     default: both
#
# Only the named builds are made (each takes a few minutes); the source is
# fetched once for all of them.
#
# Run as root. Everything lands in a machine-wide cache, outside any checkout,
# because CI works from a fresh clone in another folder:
#
#   ${QUORVEX_CACHE:-/var/cache/quorvex}/7zip/<source version>/
#       src/            unpacked 7-Zip source; the archive library compiles
#                       against src/CPP (7zip/Archive/IArchive.h, Common/MyCom.h,
#                       ...) and src/C
#       win64/7z.dll    x86_64 build
#       win32/7z.dll    i686 build
#       build/          object files and build logs
#   ${QUORVEX_CACHE:-/var/cache/quorvex}/7zip/current -> <source version>
#
# Standard output is exactly two lines: the source root, then the directory
# holding win64/ and win32/. Progress goes to standard error, with a line
# every half minute while a DLL builds. When the DLLs asked for exist already
# for the current source version, the script only prints those two lines.
set -euo pipefail

CACHE_ROOT="${QUORVEX_CACHE:-/var/cache/quorvex}/7zip"
JOBS="${QUORVEX_JOBS:-2}"

log() { printf '[7zip] %s\n' "$*" >&2; }
die() { printf '[7zip] error: %s\n' "$*" >&2; exit 1; }

arches=("$@")
((${#arches[@]})) || arches=(win64 win32)
for arch in "${arches[@]}"; do
    [[ $arch == win64 || $arch == win32 ]] || die "unknown build '$arch' (win64 or win32)"
done

[[ $(id -u) -eq 0 ]] || die "run as root (it edits apt sources and writes to $CACHE_ROOT)"

mkdir -p "$CACHE_ROOT"
# Two runs at once (a developer and CI on the same machine) must not build
# into the same directories.
exec 9>"$CACHE_ROOT/.lock"
flock 9

# --- 1. deb-src entries and the source version ------------------------------
# shellcheck source=deb-src.sh
source "$(dirname "$0")/deb-src.sh"
VERSION=$(resolve_source_version 7zip)

VDIR="$CACHE_ROOT/${VERSION//:/_}"    # an epoch's ':' is awkward in paths
SRC="$VDIR/src"

set_current() {
    # Relative link, so the cache can be moved as a whole. Replaced with a
    # rename so readers never see it missing.
    local target=${VDIR##*/}
    [[ $(readlink "$CACHE_ROOT/current" 2>/dev/null) == "$target" ]] && return 0
    ln -sfn "$target" "$CACHE_ROOT/.current.tmp"
    mv -T "$CACHE_ROOT/.current.tmp" "$CACHE_ROOT/current"
}

finish() {
    set_current
    printf '%s\n%s\n' "$SRC" "$VDIR"
}

# Fast path: a DLL is only ever moved into place once fully built and
# checked, so its presence means that build of this version is done.
built_already() {
    local arch
    [[ -f $SRC/CPP/7zip/Archive/IArchive.h ]] || return 1
    for arch in "${arches[@]}"; do
        [[ -f $VDIR/$arch/7z.dll ]] || return 1
    done
}
if built_already; then
    finish
    exit 0
fi

# --- 2. source ------------------------------------------------------------
if [[ ! -f $SRC/CPP/7zip/Archive/IArchive.h ]]; then
    if ! command -v dpkg-source >/dev/null; then
        log "installing dpkg-dev (for apt-get source)"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q dpkg-dev >&2
    fi
    log "fetching source 7zip=$VERSION"
    mkdir -p "$VDIR"
    rm -rf "$VDIR"/.fetch.*
    fetch=$(mktemp -d "$VDIR/.fetch.XXXXXX")
    # apt downloads as the unprivileged _apt user when it can write here;
    # otherwise it warns and falls back to root.
    chown _apt "$fetch" 2>/dev/null || true
    (cd "$fetch" && apt-get source -q "7zip=$VERSION" >&2)
    unpacked=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d -name '7zip-*' | head -n1)
    [[ -n $unpacked && -f $unpacked/CPP/7zip/Archive/IArchive.h ]] \
        || die "apt-get source did not unpack a 7-Zip tree in $fetch"
    rm -rf "$SRC"
    mv "$unpacked" "$SRC"
    rm -rf "$fetch"
fi

# --- 3. build -------------------------------------------------------------
# build_arch OUTDIR TRIPLET MAKEFILE
# Uses 7-Zip's own gcc makefiles (cmpl_gcc_x64.mak / cmpl_gcc_x86.mak pull in
# the per-architecture variables, the warning set and Format7zF/makefile.gcc,
# the full format bundle) with these overrides:
#   IS_MINGW=1      the makefiles detect mingw from %SystemDrive%, which a
#                   Linux host does not have; this also selects the .def file,
#                   resource.o and `-static` linking.
#   MSYSTEM=1       use `rm -f` / `mkdir -p` rather than cmd.exe's del/mkdir.
#   USE_ASM=        the hand-written assembly needs asmc, which Debian does not package;
#                   the C versions of those routines are used instead.
#   DISABLE_RAR=1   Debian's source has the RAR code removed.
#   O=...           objects go outside the source tree, which stays pristine
#                   for the headers we compile against.
#   LFLAGS_STRIP=-s Debian's patch empties it (it wants its own stripping).
#   LDFLAGS_STATIC_3  with `-static` from IS_MINGW this keeps libgcc,
#                   libstdc++ and winpthread out of the import table, so the
#                   DLL needs nothing next to it.
build_arch() {
    local out=$1 triplet=$2 mak=$3
    local obj="$VDIR/build/$out" logf="$VDIR/build/$out.log"
    [[ -f $VDIR/$out/7z.dll ]] && return 0
    mkdir -p "$obj" "$VDIR/$out"
    log "building $out/7z.dll with $triplet (-j$JOBS, a few minutes; log: $logf)"
    local start=$SECONDS
    make -C "$SRC/CPP/7zip/Bundles/Format7zF" -f "../../$mak" -j"$JOBS" \
        IS_MINGW=1 MSYSTEM=1 USE_ASM= DISABLE_RAR=1 \
        CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" RC="$triplet-windres" \
        O="$obj" LFLAGS_STRIP=-s LDFLAGS_STATIC_3="-static-libgcc -static-libstdc++" \
        >"$logf" 2>&1 &
    local make_pid=$! status=0 next_report=$((start + 30))
    # A person waiting sees the build advance: the object files so far,
    # every half minute.
    while kill -0 "$make_pid" 2>/dev/null; do
        sleep 1
        if ((SECONDS >= next_report)); then
            log "  $out: $(find "$obj" -name '*.o' | wc -l) object files after $((SECONDS - start)) s"
            next_report=$((next_report + 30))
        fi
    done
    wait "$make_pid" || status=$?
    if ((status != 0)); then
        tail -n 30 "$logf" >&2
        die "build of $out/7z.dll failed (full log: $logf)"
    fi

    # Check before publishing: the engine's entry points are exported, and
    # only Windows' own DLLs are imported.
    local dll="$obj/7z.dll" imports exports
    imports=$("$triplet-objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')
    exports=$("$triplet-objdump" -p "$dll")
    if grep -Eiq '^(libgcc|libstdc|libwinpthread)' <<<"$imports"; then
        die "$out/7z.dll imports the mingw runtime: $(paste -sd' ' <<<"$imports")"
    fi
    local sym
    for sym in CreateObject GetNumberOfFormats GetHandlerProperty2 GetIsArc; do
        grep -Eq "[[:space:]]$sym\$" <<<"$exports" || die "$out/7z.dll does not export $sym"
    done
    cp "$dll" "$VDIR/$out/7z.dll.tmp"
    mv "$VDIR/$out/7z.dll.tmp" "$VDIR/$out/7z.dll"
    log "$out/7z.dll built in $((SECONDS - start)) s; imports: $(paste -sd' ' <<<"$imports")"
}

for arch in "${arches[@]}"; do
    case $arch in
        win64) build_arch win64 x86_64-w64-mingw32 cmpl_gcc_x64.mak ;;
        win32) build_arch win32 i686-w64-mingw32 cmpl_gcc_x86.mak ;;
    esac
done

finish
