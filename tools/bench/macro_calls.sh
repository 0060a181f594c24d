#!/usr/bin/env bash
# Speed and memory of macro calls: a program that calls a 3-instruction macro
# with two arguments N times, for N = 50k, 100k and 200k (ZEB_BENCH_CALLS
# overrides the list). Prints the source lines and the lines assembled (each
# call runs the body's 3 lines and its .ENDM), lines per second and peak
# resident memory (best time of RUNS runs; /usr/bin/time -v for the memory).
# It measures only: nothing here passes or fails on a timing.
#
#   bash tools/bench/macro_calls.sh [RUNS]   (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3}
calls_list=${ZEB_BENCH_CALLS:-"50000 100000 200000"}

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

# The calls go into sections of at most 4096 calls (16 KiB each, 4 words per
# call), in ROM banks large enough to hold them all.
make_source() {
  local calls=$1
  awk -v calls="$calls" 'BEGIN {
    per = 4096
    sections = int((calls + per - 1) / per)
    print "        .MEMORYMAP"
    print "        SLOTSIZE $10000"
    print "        DEFAULTSLOT 0"
    print "        SLOT 0 $0000"
    print "        .ENDME"
    print "        .ROMBANKSIZE $10000"
    printf "        .ROMBANKS %d\n", int((sections * per * 8 + 65535) / 65536)
    print "        .MACRO COPY ARGS from, to"
    print "        MVII #\\1, R1"
    print "        ADDR R1, \\2"
    print "        NOP"
    print "        .ENDM"
    done = 0
    for (s = 0; s < sections; s++) {
      printf "        .SECTION \"S%d\" FREE\n", s
      for (i = 0; i < per && done < calls; i++) {
        printf "        COPY %d, \"R%d\"\n", done % 1000, done % 4 + 2
        done++
      }
      print "        .ENDS"
    }
  }'
}

printf '%8s %12s %14s %10s %14s %10s\n' calls "source lines" "lines run" seconds "lines run/s" "peak KiB"
for calls in $calls_list; do
  make_source "$calls" >"$work/m$calls.s"
  lines=$(wc -l <"$work/m$calls.s")
  run_lines=$((lines + calls * 4))
  best=""
  peak=0
  for ((i = 0; i < runs; i++)); do
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -v -o "$work/time" "$assembler" -q -o "$work/m$calls.o" "$work/m$calls.s"
      kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
      [ "$kib" -gt "$peak" ] && peak=$kib
    fi
    start=$(date +%s%N)
    "$assembler" -q -o "$work/m$calls.o" "$work/m$calls.s"
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v c="$calls" -v n="$lines" -v r="$run_lines" -v t="$best" -v m="$peak" \
    'BEGIN { s = t / 1e9; printf "%8d %12d %14d %10.4f %14.0f %10d\n", c, n, r, s, r / s, m }'
done
