#!/usr/bin/env bash
# Builds the assembler and assembles the bundled example, then shows what it
# produced.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
echo "== building zeb-cp1610 and zeb-objdump (build/plain)"
cmake -S . -B build/plain "${generator[@]}" >/dev/null
cmake --build build/plain -j "$(nproc 2>/dev/null || echo 2)" --target zeb-cp1610 zeb-objdump >/dev/null
echo "== assembling examples/hello.asm"
cd examples
../build/plain/bin/zeb-cp1610 -v -o hello.o hello.asm
if [ -f hello.o ]; then
  if [ -x ../build/plain/bin/zeb-objdump ]; then ../build/plain/bin/zeb-objdump hello.o; else od -A x -t x1z hello.o; fi
else
  echo "(no object file was written)"
fi
