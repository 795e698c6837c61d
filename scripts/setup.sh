#!/usr/bin/env bash
# Installs what building and testing Quorvex needs on Debian 12, as root.
# Idempotent: on a machine that has everything it only checks, and apt is
# not touched at all.
#
#   scripts/setup.sh [preset...]     default: every preset
#
# The presets (native, win64, win32, fuzz) choose the source dependencies:
# 7-Zip's engine is built only for the Windows presets named. Each step says
# what it does; long ones (apt, the 7-Zip builds) show their progress, and
# their whole output goes to logs under /var/log/quorvex-setup/.
#
# Environment: QUORVEX_SKIP_DEPS=1 skips the source dependencies (section 2).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
log() { printf '[setup] %s\n' "$*" >&2; }
die() { printf '[setup] error: %s\n' "$*" >&2; exit 1; }
# shellcheck source=progress.sh
source "$root/scripts/progress.sh"

presets=("$@")
((${#presets[@]})) || presets=(native win64 win32 fuzz)
seven_zip_builds=()
for preset in "${presets[@]}"; do
  case $preset in
    win64 | win32) seven_zip_builds+=("$preset") ;;
    native | fuzz | bench) ;;
    *) die "unknown preset '$preset'" ;;
  esac
done
logs=/var/log/quorvex-setup

# --- 1. Debian packages ------------------------------------------------------
# wine32 is deliberately absent: these machines cannot run 32-bit code, and
# with it installed `wine` would pick the 32-bit loader. wine64 is listed
# explicitly so that apt satisfies wine's "wine64 | wine32" with it.
packages=(
  # Windows cross toolchains (-posix: std::thread, std::mutex)
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  # running and testing the Windows build
  wine wine64 fonts-wine xvfb xauth imagemagick msitools 7zip
  # build tools and test frameworks
  cmake ninja-build make clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
  # used by the scripts themselves (flock, pgrep, apt-get source)
  util-linux procps dpkg-dev
  # the start-up benchmark (bench/startup_bench.py): its baseline installer
  python3 nsis
)

missing_packages() {
  local installed
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null |
              awk '$2 == "ii" { print $1 }') || true
  local p
  for p in "${packages[@]}"; do
    grep -qxF "$p" <<<"$installed" || echo "$p"
  done
}

log "Debian packages: checking ${#packages[@]}"
mapfile -t missing < <(missing_packages)
if ((${#missing[@]})); then
  [[ $(id -u) == 0 ]] || die "run as root to install: ${missing[*]}"
  mkdir -p "$logs"
  log "installing: ${missing[*]} (with their dependencies, a few minutes)"
  log "  apt-get update"
  if ! apt-get update -q >"$logs/apt-update.log" 2>&1; then
    show_log_tail "$logs/apt-update.log"
    die "apt-get update failed"
  fi
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" 2>&1 |
      apt_progress "$logs/apt-install.log" >&2; then
    show_log_tail "$logs/apt-install.log"
    die "apt-get install failed"
  fi
  mapfile -t still < <(missing_packages)
  ((${#still[@]} == 0)) || die "still missing after install: ${still[*]}"
fi

if dpkg-query -W -f='${db:Status-Abbrev}' wine32 2>/dev/null | grep -q '^ii'; then
  log "warning: wine32 is installed; these machines run no 32-bit code and" \
      "'wine' then picks the broken 32-bit loader (cmake/wine-run uses wine64 directly)"
fi

# --- 2. Source dependencies --------------------------------------------------
# Third-party code built from Debian source packages (`apt-get source`). Each
# is one script scripts/deps/<name>.sh that adds the deb-src entries it needs,
# builds into a cache outside the work tree keyed by the source version
# (/var/cache/quorvex/<name>/<version>/), and does nothing when that version
# is built already. Call a script here once the build uses it; their standard
# output is meant for the build, not for this log, and their progress goes to
# standard error.
if [[ ${QUORVEX_SKIP_DEPS:-0} != 1 ]]; then
  if ((${#seven_zip_builds[@]})); then
    log "7-Zip's engine: 7z.dll for ${seven_zip_builds[*]}"
    "$root/scripts/deps/sevenzip.sh" "${seven_zip_builds[@]}" >/dev/null || die "scripts/deps/sevenzip.sh failed"
  fi
  log "pugixml: source"
  "$root/scripts/deps/pugixml.sh" >/dev/null || die "scripts/deps/pugixml.sh failed"
fi
