#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs all tests:
#   native  every test, under AddressSanitizer and UBSan
#   win64   every test, under Wine (cmake/wine-run)
#   win32   compiled only: these machines cannot run 32-bit code
#   fuzz    each fuzz target for QUORVEX_FUZZ_SECONDS (cache variable, 20)
# Exits non-zero when a build or any test fails. Each ctest summary is
# printed, and the last line counts the tests of all runs together.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# No folder of src/ may include one of a higher layer.
"$root/scripts/check-layers.sh"

"$root/scripts/build.sh" native win64 win32 fuzz

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
for preset in native win64 fuzz; do
  echo "==> test $preset"
  ctest --preset "$preset" --output-on-failure -j "$(nproc)" 2>&1 | tee "$logs/$preset.log" ||
    status=1
done

# "N% tests passed, F tests failed out of T" from each run.
read -r passed failed < <(cat "$logs"/*.log |
  sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' |
  awk '{ f += $1; t += $2 } END { print t - f, f }')
echo
echo "all: ${passed:-0} passed, ${failed:-0} failed"
exit "$status"
