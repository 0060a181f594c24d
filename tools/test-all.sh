#!/usr/bin/env bash
# Builds the programs twice, plainly and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# ZEB_JOBS caps the parallel jobs of the builds and the test runs (default:
# every processor), e.g. for several checkouts built on one machine at once.
jobs=${ZEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
for variant in plain sanitize; do
  dir=build/$variant
  sanitize=OFF
  [ "$variant" = sanitize ] && sanitize=ON
  echo "== $variant build"
  cmake -S . -B "$dir" "${generator[@]}" -DZEB_SANITIZE=$sanitize -DZEB_TESTS=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $variant tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done
