#!/usr/bin/env bash
# Compares two directories made by tools/snapshot_outputs.py byte for byte
# (cmp on every file, objects and libraries included) and names every file
# that differs or exists on one side only. Exit code 0 when all are equal.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BEFORE_DIR AFTER_DIR" >&2
  exit 2
fi
before=$1
after=$2
status=0
compared=0
while IFS= read -r -d '' file; do
  relative=${file#"$before"/}
  compared=$((compared + 1))
  if [ ! -f "$after/$relative" ]; then
    echo "only in $before: $relative"
    status=1
  elif ! cmp -s "$file" "$after/$relative"; then
    echo "differs: $relative"
    status=1
  fi
done < <(find "$before" -type f -print0)
while IFS= read -r -d '' file; do
  relative=${file#"$after"/}
  if [ ! -f "$before/$relative" ]; then
    echo "only in $after: $relative"
    status=1
  fi
done < <(find "$after" -type f -print0)
objects=$(find "$before" -path '*/files/*' -type f | wc -l)
echo "$compared files compared ($objects written by the programs)"
exit $status
