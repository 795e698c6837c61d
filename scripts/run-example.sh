#!/usr/bin/env bash
# The main job: builds the tour sample setup (examples/tour) with qvxbuild
# and runs it silently under Wine, then prints what it did: its exit code,
# the results it reported and its execution log.
#
#   scripts/run-example.sh [NAME=VALUE | NAME:VALUE | /switch ...]
#
# Arguments go to the setup after "/s" and its "/l=" log switch, for example
# GUEST=Ada. It first installs what is missing (scripts/setup.sh win64) and
# builds only what the tour needs from the win64 build: the engine qvxstub
# with qvx.lib, the builder qvxbuild and the SDK's sample plug-in. The setup
# is built into build/examples/tour/. Long steps show their progress; the
# whole build output goes to build/win64/run-example-build.log.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=progress.sh
source scripts/progress.sh

echo "==> set up the machine (scripts/setup.sh win64)"
scripts/setup.sh win64

tree=build/win64
targets=(qvxstub qvx_archive qvxbuild quorvex_sample_plugin)
echo "==> configure the win64 build"
mkdir -p "$tree"
if ! cmake --preset win64 >"$tree/run-example-configure.log" 2>&1; then
  show_log_tail "$tree/run-example-configure.log"
  exit 1
fi
echo "==> build ${targets[*]}"
if ! cmake --build --preset win64 -j "$(nproc)" --target "${targets[@]}" 2>&1 |
    ninja_progress "$tree/run-example-build.log"; then
  show_log_tail "$tree/run-example-build.log"
  exit 1
fi

engine=$tree/src/bootstrap/qvxstub.exe
builder=$tree/tools/qvxbuild/windows/qvxbuild.exe
sample_plugin=$tree/sdk/quorvex_sample_plugin.dll
for built in "$engine" "$builder" "$sample_plugin"; do
  [[ -f $built ]] || { echo "run-example: $built is missing after the build" >&2; exit 1; }
done

work=build/examples/tour
# The Wine prefix of these runs, apart from the one the tests use.
wine_run() { cmake/wine-run --dir build/examples/wine "$@"; }
rm -rf "$work"
mkdir -p "$work/source/plugins" "$work/setup"
cp -r examples/tour/. "$work/source/"
cp "$sample_plugin" "$work/source/plugins/quorvex_sample_plugin.dll"

echo "==> build the setup from examples/tour/setup.qvs"
wine_run "$builder" --engine "$engine" --out "$work/setup" --name tour "$work/source/setup.qvs"

# Wine sees the machine's root as drive Z:.
windows_path() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }
log=$work/setup/tour.log

echo "==> run it silently: tour.exe /s /l=<log> $*"
status=0
wine_run "$work/setup/tour.exe" /s "/l=$(windows_path "$log")" "$@" || status=$?
# Linux sees the low 8 bits of the Windows exit code.
echo "exit code: $status"

echo "==> what the script wrote (results.txt, UTF-8)"
if [[ -f $work/setup/results.txt ]]; then
  sed '1s/^\xEF\xBB\xBF//; s/\r$//; s/^/  /' "$work/setup/results.txt"
else
  echo "  (nothing: the script did not get to its first line)"
fi

echo "==> the execution log (UTF-16LE, CR LF)"
if [[ -f $log ]]; then
  iconv -f UTF-16LE -t UTF-8 "$log" | tr -d '\r' | sed 's/^/  /'
else
  echo "  (no log written)"
fi
exit "$status"
