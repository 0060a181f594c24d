#!/usr/bin/env bash
# Builds the assembler and assembles the bundled examples, then shows what
# they produced: examples/hello.asm (a few instructions) and
# examples/sprites.asm (an include, a structure, macros and a RAM section).
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
echo "== building zeb-cp1610 and zeb-objdump (build/plain)"
cmake -S . -B build/plain "${generator[@]}" >/dev/null
cmake --build build/plain -j "$(nproc 2>/dev/null || echo 2)" --target zeb-cp1610 zeb-objdump >/dev/null
cd examples
for example in hello sprites; do
  echo "== assembling examples/$example.asm"
  ../build/plain/bin/zeb-cp1610 -v -o "$example.o" "$example.asm"
  if [ -f "$example.o" ]; then
    if [ -x ../build/plain/bin/zeb-objdump ]; then
      ../build/plain/bin/zeb-objdump -d "$example.o"
    else
      od -A x -t x1z "$example.o"
    fi
  else
    echo "(no object file was written)"
  fi
done
