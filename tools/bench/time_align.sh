#!/usr/bin/env bash
# Times the assembler over generated sources of growing size that look up
# addresses in phase 1 all the time (.ALIGN, label differences, placed
# labels). Linear reading of the data stream shows as a time per line that
# stays about the same from one size to the next. Measured, never asserted.
#
#   bash tools/bench/time_align.sh [zeb-cp1610] [sizes...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zeb="${1:-$here/../../build/plain/bin/zeb-cp1610}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(50000 100000 200000 400000)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%10s %10s %12s\n' lines seconds "us/line"
for n in "${sizes[@]}"; do
  python3 "$here/gen_align_source.py" "$n" > "$work/align.asm"
  lines=$(wc -l < "$work/align.asm")
  start=$(date +%s.%N)
  TMPDIR="$work" "$zeb" -o "$work/align.o" "$work/align.asm"
  end=$(date +%s.%N)
  awk -v l="$lines" -v s="$start" -v e="$end" 'BEGIN { printf "%10d %10.3f %12.2f\n", l, e - s, (e - s) * 1e6 / l }'
done
