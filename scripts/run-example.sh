#!/usr/bin/env bash
# The main job: builds the sample product (examples/product) with qvxbuild,
# installs it silently under Wine and prints what it installed and where it
# registered it; "--remove" removes it again through the uninstall command
# its registration gives the system's programs list.
#
#   scripts/run-example.sh [NAME=VALUE ...]   install (for example WITHOUT=Extras)
#   scripts/run-example.sh --remove           remove what the last install put there
#   scripts/run-example.sh --tour [ARGS ...]  the script tour (examples/tour),
#                                             e.g. GUEST=Ada
#
# It first installs what is missing (scripts/setup.sh win64) and builds
# only what the samples need from the win64 build: the engine qvxstub with
# qvx.lib, the builder qvxbuild and the SDK's sample plug-in. Setups are
# built into build/examples/; the Wine prefix of these runs is
# build/examples/wine, so an installation stays there for --remove. Long
# steps show their progress; the whole build output goes to
# build/win64/run-example-build.log.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=progress.sh
source scripts/progress.sh

mode=install
case ${1:-} in
  --remove) mode=remove; shift ;;
  --tour) mode=tour; shift ;;
esac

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


# The Wine prefix of these runs, apart from the one the tests use.
wine_run() { cmake/wine-run --dir build/examples/wine "$@"; }
# Wine sees the machine's root as drive Z:.
windows_path() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }
# A Windows path of the prefix as a path here.
unix_path() { wine_run winepath -u "$1" 2>/dev/null | tr -d '\r'; }

readonly uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Sample Notes'
readonly ident_key='HKLM\SOFTWARE\Tellamor\Quorvex\Ident.Cache\{3C1F7A52-9B4E-4D21-8F60-5A7B2C9D1E34}'
readonly product_key='HKLM\Software\Quorvex Samples'

# One value of a registry key (in the view a 32-bit setup writes; "" names
# the default value), "" when there is none.
reg_value() {
  local which=(/v "$2") label=$2
  if [[ -z $2 ]]; then which=(/ve); label='(Default)'; fi
  { wine_run reg query "$1" "${which[@]}" /reg:32 2>/dev/null || true; } | tr -d '\r' |
    awk -v name="$label" '{
      line = $0; sub(/^ +/, "", line)
      if (index(line, name "    REG_") == 1) {
        rest = substr(line, length(name) + 5); sub(/^REG_[A-Z_]+ */, "", rest); print rest
      }
    }'
}
show_key() {
  local listing
  listing=$({ wine_run reg query "$1" /s /reg:32 2>/dev/null || true; } | tr -d '\r' | sed '/^$/d')
  if [[ -z $listing || $listing == reg:* ]]; then
    echo "  (no key $1)"
  else
    printf '%s\n' "$listing" | sed 's/^/  /'
  fi
}

# Runs the installed product's uninstall command silently, as an
# administrator's uninstall by command line does.
remove_product() {
  local command program arguments status=0
  command=$(reg_value "$uninstall_key" UninstallString)
  if [[ -z $command ]]; then
    echo "  Sample Notes is not installed (no uninstall entry)"
    return 0
  fi
  program=${command#\"}; program=${program%%\"*}
  arguments=${command##*\" }
  echo "  uninstall command: $command"
  echo "==> run it silently: $command /s"
  # shellcheck disable=SC2086
  wine_run "$program" $arguments /s || status=$?
  echo "  exit code: $status"
  return "$status"
}

if [[ $mode == install ]]; then
  work=build/examples/product
  mkdir -p "$work"
  if [[ -n $(reg_value "$uninstall_key" UninstallString) ]]; then
    echo "==> Sample Notes is installed from an earlier run: removing it first"
    remove_product
  fi
  rm -rf "$work/setup"
  echo "==> build the setup from examples/product/setup.qvs"
  wine_run "$builder" --engine "$engine" --out "$work/setup" --name notes examples/product/setup.qvs
  log=$work/install.log
  echo "==> install it silently: notes.exe /s /l=<log> $*"
  status=0
  wine_run "$work/setup/notes.exe" /s "/l=$(windows_path "$log")" "$@" || status=$?
  echo "exit code: $status"
  echo "==> what it installed (from the execution log)"
  iconv -f UTF-16LE -t UTF-8 "$log" | tr -d '\r' | grep -E '^ *< .* >$' | sed 's/^ */  /'
  target=$(reg_value "$uninstall_key" InstallLocation)
  if [[ -n $target ]]; then
    echo "==> the files in $target"
    (cd "$(unix_path "$target")" && find . -type f | sed 's|^\./|  |' | sort)
  fi
  echo "==> the product's registry values"
  show_key "$product_key"
  echo "==> SAMPLE_NOTES_HOME in the user's environment"
  home=$(reg_value 'HKCU\Environment' SAMPLE_NOTES_HOME)
  echo "  ${home:-(not set)}"
  echo "==> where it registered: the uninstall entry of the programs list"
  show_key "$uninstall_key"
  echo "==> the engine cache named by its identity entry"
  show_key "$ident_key"
  cache=$(reg_value "$ident_key" '')
  if [[ -n $cache ]]; then
    echo "==> what the engine cache $cache holds"
    ls -1 "$(unix_path "$cache")" | sed 's/^/  /'
  fi
  echo "==> remove it again with: scripts/run-example.sh --remove"
  exit "$status"
fi

if [[ $mode == remove ]]; then
  echo "==> remove Sample Notes through its uninstall entry"
  cache=$(reg_value "$ident_key" '')
  target=$(reg_value "$uninstall_key" InstallLocation)
  status=0
  remove_product || status=$?
  echo "==> what is left"
  show_key "$uninstall_key"
  show_key "$product_key"
  if [[ -n $target ]]; then
    [[ -e $(unix_path "$target") ]] && echo "  $target is still there" || echo "  $target is gone"
  fi
  if [[ -n $cache ]]; then
    [[ -e $(unix_path "$cache") ]] && echo "  $cache is still there" || echo "  $cache is gone"
  fi
  echo "==> files the running uninstaller held open, deleted at the next restart"
  wine_run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *PendingFileRenameOperations *REG_MULTI_SZ *//p' | sed 's/\\0\\0/\n/g; s/\\0$//' |
    sed '/^$/d; s/^/  /' || true
  echo "==> restart (wineboot -r) carries that out"
  wine_run wineboot -r >/dev/null 2>&1 || true
  if [[ -n $cache ]]; then
    left=$(find "$(dirname "$(unix_path "$cache")")" -maxdepth 1 -name '~*' | sed 's/^/  /')
    echo "${left:-  nothing of the engine cache is left}"
  fi
  exit "$status"
fi

# --tour: the script tour.
work=build/examples/tour
rm -rf "$work"
mkdir -p "$work/source/plugins" "$work/setup"
cp -r examples/tour/. "$work/source/"
cp "$sample_plugin" "$work/source/plugins/quorvex_sample_plugin.dll"

echo "==> build the setup from examples/tour/setup.qvs"
wine_run "$builder" --engine "$engine" --out "$work/setup" --name tour "$work/source/setup.qvs"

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
