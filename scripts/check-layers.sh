#!/usr/bin/env bash
# Checks that every folder of src/ includes only folders at its own layer or
# below it. The layers, lowest first (as src/CMakeLists.txt and the README
# state them):
#   platform archive engine media commands components msi native wizard bootstrap
# Prints each include that reaches upwards and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform archive engine media commands components msi native wizard bootstrap)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  [[ -n ${rank[$folder]+x} ]] || { echo "$file: folder '$folder' has no layer"; status=1; continue; }
  while IFS=: read -r line target; do
    [[ -n ${rank[$target]+x} ]] || continue
    if ((rank[$target] > rank[$folder])); then
      echo "$file:$line: $folder includes $target, a higher layer"
      status=1
    fi
  done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$file" |
           sed -E 's/^([0-9]+):.*"([a-z_]+)\/$/\1:\2/')
done < <(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) | sort)

((status == 0)) && echo "layers: every include reaches down"
exit "$status"
