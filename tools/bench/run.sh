#!/usr/bin/env bash
# Speed and memory of the assembler on the generated typical program
# (tools/bench/gen_program.py). It measures only: nothing here passes or
# fails on a timing.
#
#   bash tools/bench/run.sh [RUNS]        (default 5)
#
# Builds the Release binary (build/release), then for each size (100k to
# 1.6M lines; ZEB_BENCH_SIZES overrides, e.g. "200000 400000") prints the
# best wall time of RUNS runs, lines per second, peak resident memory
# (/usr/bin/time -v) and the ratios of time and memory to the size before.
# Then instructions per line at 200k lines (callgrind, which counts exactly;
# ZEB_BENCH_CALLGRIND=0 skips it) and the memory of 20,000 forward references
# ".DW label+1" against 20,000 ".DW label".
#
# The program is assembled in its include form (main.asm with 97 module
# files per 200k lines); while the assembler has no .INCLUDE the same program
# written as one file is used (ZEB_BENCH_FORM=single|include forces one).
# ZEB_BENCH_BINARY=PATH measures another binary (no build).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-5}
sizes=${ZEB_BENCH_SIZES:-"100000 200000 400000 800000 1600000"}

if [ -n "${ZEB_BENCH_BINARY:-}" ]; then
  assembler=$ZEB_BENCH_BINARY
else
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  cmake -S . -B build/release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DZEB_SANITIZE=OFF -DZEB_TESTS=OFF >/dev/null
  cmake --build build/release --target zeb-cp1610 >/dev/null
  assembler=$root/build/release/bin/zeb-cp1610
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -x /usr/bin/time ]; then
  echo "note: /usr/bin/time is missing, peak memory is not measured" >&2
fi

# Which form: the include form when the assembler takes it.
form=${ZEB_BENCH_FORM:-}
if [ -z "$form" ]; then
  python3 tools/bench/gen_program.py 2000 "$work/probe"
  if (cd "$work/probe" && "$assembler" -q -t main.asm >/dev/null 2>&1); then
    form=include
  else
    form=single
  fi
fi
echo "program form: $form"

# source_of N: generates the program of N lines, prints "DIR FILE LINES".
source_of() {
  local n=$1 dir=$work/p$1
  if [ "$form" = single ]; then
    python3 tools/bench/gen_program.py "$n" "$dir" --single
    echo "$dir single.asm $(wc -l <"$dir/single.asm")"
  else
    python3 tools/bench/gen_program.py "$n" "$dir"
    echo "$dir main.asm $(cat "$dir"/*.asm | wc -l)"
  fi
}

# measure DIR FILE: sets best_ns (best wall time of RUNS runs) and peak_kib.
measure() {
  local dir=$1 file=$2 i start end t kib
  best_ns=""
  peak_kib=0
  for ((i = 0; i < runs; i++)); do
    if [ -x /usr/bin/time ]; then
      (cd "$dir" && /usr/bin/time -v -o "$work/time" "$assembler" -q -o out.o "$file")
      kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
      [ "$kib" -gt "$peak_kib" ] && peak_kib=$kib
    fi
    # Wall time at nanosecond resolution; /usr/bin/time rounds to 10 ms.
    start=$(date +%s%N)
    (cd "$dir" && "$assembler" -q -o out.o "$file")
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best_ns" ] || [ "$t" -lt "$best_ns" ]; then best_ns=$t; fi
  done
}

printf '%9s %9s %12s %10s %11s %11s\n' lines seconds lines/s "peak KiB" "time ratio" "mem ratio"
prev_t="" prev_m=""
for n in $sizes; do
  read -r dir file lines < <(source_of "$n")
  measure "$dir" "$file"
  awk -v n="$lines" -v t="$best_ns" -v m="$peak_kib" -v pt="$prev_t" -v pm="$prev_m" 'BEGIN {
    s = t / 1e9
    tr = pt == "" ? "-" : sprintf("%.3f", t / pt)
    mr = pm == "" ? "-" : sprintf("%.3f", m / pm)
    printf "%9d %9.4f %12.0f %10d %11s %11s\n", n, s, n / s, m, tr, mr }'
  prev_t=$best_ns prev_m=$peak_kib
  [ "$n" = 200000 ] && cp "$dir/out.o" "$work/out200k.o"
  rm -rf "$dir"
done

if [ "${ZEB_BENCH_CALLGRIND:-1}" != 0 ] && command -v valgrind >/dev/null 2>&1; then
  read -r dir file lines < <(source_of 200000)
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    "$assembler" -q -o out.o "$file" 2>"$work/cg.log")
  total=$(awk '/^summary:/ { print $2 }' "$work/cg.out")
  awk -v t="$total" -v n="$lines" \
    'BEGIN { printf "instructions at %d lines: %d (%.0f per line)\n", n, t, t / n }'
  rm -rf "$dir"
fi

# 20,000 forward references: ".DW label+1" (each a calculation stack) against
# ".DW label" (each a plain reference).
forward_refs() {
  local plus=$1
  awk -v plus="$plus" 'BEGIN {
    print "        .MEMORYMAP"; print "        SLOTSIZE $10000"; print "        DEFAULTSLOT 0"
    print "        SLOT 0 $0000"; print "        .ENDME"
    print "        .ROMBANKSIZE $10000"; print "        .ROMBANKS 1"
    print "        .SECTION \"refs\" FREE"
    for (i = 0; i < 20000; i++) printf "        .DW     l%d%s\n", i, plus
    for (i = 0; i < 20000; i++) printf "l%d:     NOP\n", i
    print "        .ENDS" }'
}
mkdir -p "$work/refs"
forward_refs "" >"$work/refs/plain.asm"
forward_refs "+1" >"$work/refs/plus.asm"
runs=1
measure "$work/refs" plain.asm
plain_kib=$peak_kib
measure "$work/refs" plus.asm
awk -v a="$plain_kib" -v b="$peak_kib" 'BEGIN {
  printf "20,000 .DW label: %d KiB, 20,000 .DW label+1: %d KiB (%.2f MiB more)\n", a, b, (b - a) / 1024 }'
