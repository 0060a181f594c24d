#!/usr/bin/env bash
# The cost of including: a typical program of 200,000 lines assembled as one
# file, and the same program as a main file that includes 200 pieces of
# 1,000 lines each (whole sections per piece). Prints the best wall time of
# N runs and the peak resident memory of each, and checks that both objects
# hold the same bytes, names and addresses. It measures only: nothing here passes or fails on a timing.
#
#   bash tools/bench/includes.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
lines=200000
pieces=200

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S . -B build/plain "${generator[@]}" -DZEB_SANITIZE=OFF >/dev/null
cmake --build build/plain --target zeb-cp1610 zeb-objdump >/dev/null
assembler=$PWD/build/plain/bin/zeb-cp1610
objdump=$PWD/build/plain/bin/zeb-objdump

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 tools/bench/gen_typical.py "$lines" >"$work/one.asm"
# The header (memory map, bank, origin) stays in the main file; the rest is
# cut at section starts into pieces of about equal size.
python3 - "$work" "$pieces" <<'EOF'
import sys
work, pieces = sys.argv[1], int(sys.argv[2])
text = open(work + "/one.asm").read().splitlines(keepends=True)
first = next(i for i, line in enumerate(text) if ".SECTION" in line)
header, body = text[:first], text[first:]
starts = [i for i, line in enumerate(body) if ".SECTION" in line]
per_piece = max(1, len(starts) // pieces)
cuts = starts[::per_piece][:pieces] + [len(body)]
with open(work + "/main.asm", "w") as main:
    main.writelines(header)
    for k in range(len(cuts) - 1):
        name = "part%03d.i" % k
        with open(work + "/" + name, "w") as part:
            part.writelines(body[cuts[k]:cuts[k + 1]])
        main.write('        .INCLUDE "%s"\n' % name)
EOF

measure() {
  local label=$1 source=$2 object=$3 best="" peak=0 t start end kib
  for ((i = 0; i < runs; i++)); do
    if [ -x /usr/bin/time ]; then
      (cd "$work" && /usr/bin/time -f '%e %M' -o "$work/time" "$assembler" -q -o "$object" "$source")
      read -r _ kib <"$work/time"
      [ "$kib" -gt "$peak" ] && peak=$kib
    fi
    start=$(date +%s%N)
    (cd "$work" && "$assembler" -q -o "$object" "$source")
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v l="$label" -v t="$best" -v m="$peak" 'BEGIN { printf "%-28s %10.4f %10d\n", l, t / 1e9, m }'
}

printf '%-28s %10s %10s\n' program seconds "peak KiB"
measure "one file ($lines lines)" one.asm one.o
measure "main + $(ls "$work"/part*.i | wc -l) includes" main.asm main.o
# The source list and the file ids and lines of the records differ; every
# byte, name and address must not.
strip_sources() {
  "$objdump" "$1" | sed '/^sources /,/^exports /{/^exports /!d}' | grep -v '^object bytes=' |
    sed -E 's/ file=[0-9]+//g; s/ line=[0-9]+//g'
}
if cmp -s <(strip_sources "$work/one.o") <(strip_sources "$work/main.o"); then
  echo "objects: the same apart from the source list, file ids and lines"
else
  echo "objects differ beyond the source list, file ids and lines"
fi
