#!/usr/bin/env bash
# Reads the archives archive_tests wrote (FOLDER/out) with Linux 7zz: each
# one must test clean, and the methods, dictionary sizes, solidity and
# encryption the switches asked for must show in "7zz l -slt".
set -uo pipefail
dir=${1:?usage: check_outputs.sh FOLDER}
out=$dir/out
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

slt() { 7zz l -slt "$@" 2>&1; }
# The coders of the first file's block (the lines after the "----------"
# separator describe items, folders with an empty method; the ones before
# it, the archive as a whole).
method_of() { slt "$@" | awk '/^----------/ { items = 1 } items && sub(/^Method = /, "") && $0 != "" { print; exit }'; }

expect_method() {  # archive, regular expression for the first block's method, [password]
  local archive=$out/$1 want=$2 got
  got=$(method_of "$archive" ${3:+-p"$3"})
  [[ $got =~ ^$want$ ]] || fail "$1: method '$got', expected '$want'"
}

expect_tests_clean() {  # archive, [password]
  7zz t "$out/$1" ${2:+-p"$2"} >/dev/null 2>&1 || fail "$1: 7zz t failed"
}

shopt -s nullglob
archives=("$out"/*)
((${#archives[@]} > 20)) || fail "only ${#archives[@]} archives in $out (did archive_tests run?)"

for f in "$out"/*; do
  name=${f##*/}
  case $name in
    preset*_1.7z | preset*_2.7z) expect_tests_clean "$name" 'Pa55 wörd' ;;
    *) expect_tests_clean "$name" ;;
  esac
done

# Presets: the block's coders, and the dictionary sizes on data large enough
# to keep them.
expect_method methods1.7z "BCJ2 LZMA2:23"
expect_method methods2.7z "BCJ2 LZMA2:23"
expect_method methods3.7z "BCJ2 LZMA2:25 LZMA2:20 LZMA2:20"
expect_method methods4.7z "BCJ2 LZMA2:26 LZMA2:20 LZMA2:20"
slt "$out/methods4.7z" | grep -qx 'Solid = +' || fail "methods4.7z: not solid"
expect_method preset0_0.7z "Copy"
slt "$out/preset0_0.7z" | grep -qx 'Solid = -' || fail "preset0_0.7z: solid despite -ms=off"

# Passwords: AES-256 on the data; with -mhe=on the names cannot be listed
# without the password.
for p in 0 4 6; do
  slt "$out/preset${p}_1.7z" | grep -q '^Path = payload' || fail "preset${p}_1.7z: names not listable"
  method_of "$out/preset${p}_1.7z" | grep -q '7zAES' || fail "preset${p}_1.7z: data not encrypted with 7zAES"
  if slt "$out/preset${p}_2.7z" -p- | grep -q '^Path = payload'; then
    fail "preset${p}_2.7z: names readable without the password"
  fi
  slt "$out/preset${p}_2.7z" -p'Pa55 wörd' | grep -q '^Path = payload/sub/inner.txt' ||
    fail "preset${p}_2.7z: names not readable with the password"
done

# Single switches.
expect_method switch_store.7z "Copy"
expect_method switch_ppmd.7z "PPMD:o8:mem[0-9]+"
expect_method switch_nonsolid.7z "LZMA:16"
# (the LZMA2 dictionary shrinks to the small data; LZMA:16 is below it)
expect_method switch_bcj2.7z "BCJ2 LZMA2:[0-9]+k LZMA:16 LZMA:16"
slt "$out/switch_nonsolid.7z" | grep -qx 'Solid = -' || fail "switch_nonsolid.7z: solid"
if slt "$out/switch_plainheaders.7z" | grep -q '^Modified = 2'; then
  fail "switch_plainheaders.7z: -mtm- still stored modification times"
fi

# Archive types: each opens in 7zz as the type asked for.
for pair in 0:7z 5:zip 4:tar 6:wim 1:xz 130:gzip 132:bzip2; do
  code=${pair%%:*} type=${pair#*:}
  file=$(ls "$out"/type"$code".* 2>/dev/null | head -n1)
  [[ -n $file ]] || { fail "type $code: no archive"; continue; }
  slt "$file" | grep -qix "Type = $type" || fail "type $code: 7zz does not see a $type archive"
done

echo "$((${#archives[@]})) archives checked, $failures failed"
((failures == 0))
