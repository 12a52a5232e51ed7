#!/usr/bin/env bash
# Start-up time of a program with and without a 700 MB embedded resource, and
# peak memory while streaming that resource to a file.
# Usage: bench/resources/run.sh [build dir]   (after scripts/build.sh)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

head -c 700000000 /dev/urandom > "$work/big.bin"
"$build/tools/tav_rcembed" "$work/small" "$build/bench/bench_resources"
"$build/tools/tav_rcembed" "$work/large" "$build/bench/bench_resources" BIG="$work/big.bin"
ls -l "$work/small" "$work/large" | awk '{print $5, $9}'

# Each start reads the resource table: the programs must see what they carry.
sees() { [ "$("$1" start)" = "$2" ] || { echo "$1 does not see its $2 resource(s)" >&2; exit 1; }; }
sees "$work/small" 0
sees "$work/large" 1
startup() { # mean wall time of 50 starts, in ms
  local exe=$1 t0 t1
  t0=$(date +%s%N)
  for _ in $(seq 50); do "$exe" start > /dev/null; done
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", (b - a) / 50 / 1000000 }'
}
echo "start-up without resource: $(startup "$work/small") ms"
echo "start-up with 700 MB resource: $(startup "$work/large") ms"

for mode in stream save; do
  /usr/bin/time -f "%e s, peak RSS %M KiB" -o "$work/time" "$work/large" $mode "$work/out.bin" big
  cmp -s "$work/out.bin" "$work/big.bin" && ok=identical || ok=DIFFERENT
  echo "$mode 700 MB to a file: $(cat "$work/time") ($ok)"
  rm -f "$work/out.bin"
done
