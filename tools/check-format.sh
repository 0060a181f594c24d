#!/usr/bin/env bash
# Checks that every tracked C++ file of the assembler, bincheck, objdump and
# the tests is as clang-format (with the root .clang-format) would write it.
# Prints clang-format's complaints and exits non-zero on any difference;
# changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "check-format: $formatter not found (tools/install-deps.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- assembler bincheck objdump tests | grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files found" >&2
  exit 2
fi
# One run over all files: clang-format reports every file that differs.
if ! "$formatter" --style=file --dry-run --Werror "${files[@]}"; then
  echo "check-format: some files differ from the .clang-format style" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as clang-format writes them"
