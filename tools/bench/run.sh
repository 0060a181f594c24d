#!/usr/bin/env bash
# Speed and memory of the assembler on generated typical programs: builds the
# plain binary, assembles sources of 100k, 200k and 400k lines (best of N runs
# each) and prints lines per second, peak resident memory and the time ratio
# 400k/200k. It measures only: nothing here passes or fails on a timing.
#
#   bash tools/bench/run.sh [RUNS]        (default 5; ZEB_BENCH_SIZES overrides
#                                          the sizes, e.g. "200000 400000")
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
sizes=${ZEB_BENCH_SIZES:-"100000 200000 400000"}

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B build/plain "${generator[@]}" -DZEB_SANITIZE=OFF >/dev/null
cmake --build build/plain --target zeb-cp1610 >/dev/null
assembler=$PWD/build/plain/bin/zeb-cp1610

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -x /usr/bin/time ]; then
  echo "note: /usr/bin/time is missing, peak memory is not measured" >&2
fi

declare -A best_time
printf '%8s %10s %12s %10s\n' lines seconds lines/s "peak KiB"
for n in $sizes; do
  python3 tools/bench/gen_typical.py "$n" >"$work/b$n.asm"
  lines=$(wc -l <"$work/b$n.asm")
  best=""
  peak=0
  for ((i = 0; i < runs; i++)); do
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f '%e %M' -o "$work/time" "$assembler" -q -o "$work/b$n.o" "$work/b$n.asm"
      read -r _ kib <"$work/time"
      [ "$kib" -gt "$peak" ] && peak=$kib
    fi
    # Wall time at nanosecond resolution; /usr/bin/time rounds to 10 ms.
    start=$(date +%s%N)
    "$assembler" -q -o "$work/b$n.o" "$work/b$n.asm"
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  best_time[$n]=$best
  awk -v n="$lines" -v t="$best" -v m="$peak" \
    'BEGIN { s = t / 1e9; printf "%8d %10.4f %12.0f %10d\n", n, s, n / s, m }'
done
if [ -n "${best_time[200000]:-}" ] && [ -n "${best_time[400000]:-}" ]; then
  awk -v a="${best_time[200000]}" -v b="${best_time[400000]}" \
    'BEGIN { printf "time ratio 400k/200k: %.3f\n", b / a }'
fi
