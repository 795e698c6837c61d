#!/usr/bin/env bash
# Installs what is missing, then configures and builds the given presets.
#
#   scripts/build.sh [preset...]     default: native win64 win32
#
# Presets: native, win64, win32, fuzz (see CMakePresets.json). Build trees
# are build/<preset>.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

presets=("$@")
((${#presets[@]})) || presets=(native win64 win32)

"$root/scripts/setup.sh" "${presets[@]}"

for preset in "${presets[@]}"; do
  echo "==> configure $preset"
  cmake --preset "$preset" >/dev/null
  echo "==> build $preset"
  cmake --build --preset "$preset" -j "$(nproc)"
done
