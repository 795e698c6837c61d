# Shared by the scripts in scripts/deps/: makes `apt-get source` work by giving
# every enabled Debian `deb` entry of this machine a `deb-src` twin, in one
# file of our own, and finds the newest source version of a package. Source
# it after defining log() and die(); ensure_deb_src returns 0 when it changed
# the apt sources (the caller then runs apt-get update), and
# resolve_source_version NAME prints the version to fetch.
#
# The file's content is the same whichever script writes it, so the scripts
# never undo each other's work.

SRC_LIST=/etc/apt/sources.list.d/quorvex-deb-src.sources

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

# Newest source version of package $1 that apt knows about; empty when the
# source lists have never been fetched.
newest_source_version() {
    local v best=""
    while read -r v; do
        if [[ -z $best ]] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
    printf '%s' "$best"
}

# The source version of package $1 to fetch, after making sure apt has the
# source entries and their indexes (an interrupted update can leave entries
# without lists). Dies when apt knows no such source package.
resolve_source_version() {
    local version
    if ensure_deb_src; then
        log "apt-get update"
        apt-get update -q >&2
    fi
    version=$(newest_source_version "$1")
    if [[ -z $version ]]; then
        log "apt-get update (no source index for $1 yet)"
        apt-get update -q >&2
        version=$(newest_source_version "$1")
    fi
    [[ -n $version ]] || die "apt knows no source package named $1"
    printf '%s' "$version"
}
