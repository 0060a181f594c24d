#!/bin/sh
# Time per line of a skipped conditional branch against the same lines
# assembled. Three sources share one memory map: an empty one (the fixed
# cost of a run), LINES lines of code, and the same lines inside .IF 0 ...
# .ENDIF. Each is assembled RUNS times; the best run counts. Per-line time
# is (best - empty best) / LINES.
#
#   tools/bench/skip_region.sh [ASSEMBLER] [LINES] [RUNS]
#
# ASSEMBLER defaults to build/plain/bin/zeb-cp1610, LINES to 100000, RUNS to 5.
# It measures only: nothing here passes or fails on a timing.
set -eu
zeb=${1:-build/plain/bin/zeb-cp1610}
lines=${2:-100000}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header() {
  cat <<'END'
        .MEMORYMAP
        SLOTSIZE $100000
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100000
        .ROMBANKS 1
END
}

# Lines of several kinds: data with strings and expressions, instructions,
# labels and a definition, so that neither side is a single easy token.
body() {
  awk -v n="$lines" 'BEGIN {
    for (i = 0; i < n; i++) {
      k = i % 5
      if (k == 0) printf "label_%d: .DB 1, 2, \"text, with .ENDIF\", 3\n", i
      else if (k == 1) printf "        .DW %d + 2 * 3, $FF & 7\n", i % 1000
      else if (k == 2) printf "        MVII #%d, R1\n", i % 1000
      else if (k == 3) printf "        .DEFINE D_%d %d\n", i, i
      else printf "        ADDR R1, R2 ; a comment\n"
    }
  }'
}

header > "$work/empty.s"
{ header; body; } > "$work/plain.s"
{ header; echo "        .IF 0"; body; echo "        .ENDIF"; } > "$work/skipped.s"

best() {
  best_ns=
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$zeb" -o "$work/out.o" "$1"
    end=$(date +%s%N)
    elapsed=$((end - start))
    if [ -z "$best_ns" ] || [ "$elapsed" -lt "$best_ns" ]; then best_ns=$elapsed; fi
    i=$((i + 1))
  done
  echo "$best_ns"
}

empty=$(best "$work/empty.s")
plain=$(best "$work/plain.s")
skipped=$(best "$work/skipped.s")
per_line() { awk -v t="$1" -v e="$empty" -v n="$lines" 'BEGIN { v = (t - e) / n; if (v < 0) v = 0; printf "%.1f", v }'; }
echo "lines: $lines, best of $runs runs"
echo "empty source:   $((empty / 1000)) us"
echo "plain code:     $((plain / 1000)) us, $(per_line "$plain") ns per line"
echo "skipped branch: $((skipped / 1000)) us, $(per_line "$skipped") ns per line"
