#!/usr/bin/env bash
# Builds 7-Zip's format engine (7z.dll) for Windows x64 and x86 from Debian's
# `7zip` source package, with the mingw-w64 cross compilers.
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
# holding win64/ and win32/. Progress goes to standard error. When both DLLs
# of the current source version exist already, the script only prints those
# two lines.
set -euo pipefail

CACHE_ROOT="${QUORVEX_CACHE:-/var/cache/quorvex}/7zip"
JOBS="${QUORVEX_JOBS:-2}"
SRC_LIST=/etc/apt/sources.list.d/quorvex-deb-src.sources

log() { printf '[7zip] %s\n' "$*" >&2; }
die() { printf '[7zip] error: %s\n' "$*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || die "run as root (it edits apt sources and writes to $CACHE_ROOT)"

mkdir -p "$CACHE_ROOT"
# Two runs at once (a developer and CI on the same machine) must not build
# into the same directories.
exec 9>"$CACHE_ROOT/.lock"
flock 9

# --- 1. deb-src entries ----------------------------------------------------
# Prints, in deb822 form, a deb-src twin of every enabled Debian `deb` entry
# that has no source entry yet. Third-party repositories are left out: they
# rarely publish sources and would only make `apt-get update` complain.
wanted_deb_src() {
    local f
    # deb822 files (Debian 12's default layout). Our own file is skipped so
    # the result does not depend on what we wrote last time.
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f && $f != "$SRC_LIST" ]] || continue
        awk '
            function flush() {
                if (n && isdeb && !hassrc && enabled && isdebian) {
                    for (i = 1; i <= n; i++) print lines[i]
                    print ""
                }
                n = 0; isdeb = 0; hassrc = 0; enabled = 1; isdebian = 0
            }
            BEGIN { enabled = 1 }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            {
                key = tolower($1)
                line = $0
                if (key == "types:") {
                    for (i = 2; i <= NF; i++) {
                        if ($i == "deb") isdeb = 1
                        if ($i == "deb-src") hassrc = 1
                    }
                    line = "Types: deb-src"
                } else if (key == "enabled:" && tolower($2) == "no") {
                    enabled = 0
                } else if (key == "uris:" && $0 ~ /debian/) {
                    isdebian = 1
                } else if (key == "architectures:") {
                    next    # binary architectures mean nothing for sources
                }
                lines[++n] = line
            }
            END { flush() }' "$f"
    done
    # One-line format (/etc/apt/sources.list, *.list), converted to deb822 so
    # that a single file holds everything we add.
    local lists=()
    [[ -f /etc/apt/sources.list ]] && lists+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list; do [[ -f $f ]] && lists+=("$f"); done
    ((${#lists[@]})) || return 0
    # A `deb-src` line anywhere for the same URI and suite counts as present.
    awk '
        { sub(/#.*/, "") }
        $1 != "deb" && $1 != "deb-src" { next }
        {
            type = $1; opts = ""; i = 2
            if ($2 ~ /^\[/) {                    # [ arch=... signed-by=... ]
                while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break }; i++ }
            }
            uri = $i; suite = $(i + 1); comps = ""
            for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
            if (type == "deb-src") { have[uri " " suite] = 1; next }
            if (uri !~ /debian/) next
            k = ++n; U[k] = uri; S[k] = suite; C[k] = comps; K[k] = ""
            if (match(opts, /signed-by=[^ \]]+/))
                K[k] = substr(opts, RSTART + 10, RLENGTH - 10)
        }
        END {
            for (k = 1; k <= n; k++) {
                if ((U[k] " " S[k]) in have) continue
                print "Types: deb-src"
                print "URIs: " U[k]
                print "Suites: " S[k]
                print "Components: " C[k]
                if (K[k] != "") print "Signed-By: " K[k]
                print ""
            }
        }' "${lists[@]}"
}

ensure_deb_src() {
    local entries want
    entries=$(wanted_deb_src)
    if [[ -n $entries ]]; then
        want=$(printf '# Written by Quorvex scripts/deps/sevenzip.sh: source entries for the\n# Debian suites this machine already uses, so apt-get source works.\n\n%s\n' "$entries")
    else
        want=""    # the machine has its own deb-src entries already
    fi
    local have=""
    [[ -f $SRC_LIST ]] && have=$(<"$SRC_LIST")
    [[ $want == "$have" ]] && return 1
    if [[ -n $want ]]; then
        log "adding deb-src entries in $SRC_LIST"
        printf '%s\n' "$want" >"$SRC_LIST.tmp"
        mv "$SRC_LIST.tmp" "$SRC_LIST"
    else
        log "removing $SRC_LIST (deb-src entries exist elsewhere)"
        rm -f "$SRC_LIST"
    fi
    return 0
}

# Newest source version apt knows about; empty when the source lists have
# never been fetched.
source_version() {
    local v best=""
    while read -r v; do
        if [[ -z $best ]] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done < <(apt-cache showsrc --only-source 7zip 2>/dev/null | sed -n 's/^Version: //p')
    printf '%s' "$best"
}

if ensure_deb_src; then
    log "apt-get update"
    apt-get update -q >&2
fi
VERSION=$(source_version)
if [[ -z $VERSION ]]; then
    # The entries were there but their lists were not (an interrupted update).
    log "apt-get update (no source index for 7zip yet)"
    apt-get update -q >&2
    VERSION=$(source_version)
fi
[[ -n $VERSION ]] || die "apt knows no source package named 7zip"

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

# Fast path: both DLLs are only ever moved into place once fully built and
# checked, so their presence means this version is done.
if [[ -f $VDIR/win64/7z.dll && -f $VDIR/win32/7z.dll && -f $SRC/CPP/7zip/Archive/IArchive.h ]]; then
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
    if ! make -C "$SRC/CPP/7zip/Bundles/Format7zF" -f "../../$mak" -j"$JOBS" \
        IS_MINGW=1 MSYSTEM=1 USE_ASM= DISABLE_RAR=1 \
        CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" RC="$triplet-windres" \
        O="$obj" LFLAGS_STRIP=-s LDFLAGS_STATIC_3="-static-libgcc -static-libstdc++" \
        >"$logf" 2>&1; then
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

build_arch win64 x86_64-w64-mingw32 cmpl_gcc_x64.mak
build_arch win32 i686-w64-mingw32 cmpl_gcc_x86.mak

finish
