#!/usr/bin/env bash
# Coverage-guided fuzzing of the three programs with AFL++.
#
#   bash tools/fuzz/fuzz.sh build                 instrumented builds (plain and ASan)
#   bash tools/fuzz/fuzz.sh seeds                 seed corpora and the dictionary
#   bash tools/fuzz/fuzz.sh run PROGRAM MINUTES [JOBS]
#                                                 fuzz zeb, bincheck or objdump
#   bash tools/fuzz/fuzz.sh status                what every campaign found
#   bash tools/fuzz/fuzz.sh triage [PROGRAM]      replay every crash and hang
#
# Everything goes under build/fuzz/: the builds (plain/, asan/), the seeds
# (seeds/PROGRAM/), the dictionary (zeb.dict) and the campaigns
# (out/PROGRAM/). A campaign runs one main instance on the plain build and
# JOBS-1 secondaries, every other one on the ASan build. The assembler's
# instances take turns with the command line: -t (phases 1 to 4, nothing
# written), -i -v2 -o (the object writer, list-file information and the
# usage report) and -l (the library writer); bincheck's take turns with the
# tests file and -s (tests in source comments) and find the binaries of its
# end-to-end cases in their working directory. Findings are in
# out/PROGRAM/*/crashes and */hangs; "triage" replays each one with its
# instance's command line on the plain and the ASan build and prints the exit
# status, the time and the first message; make it an end-to-end case, fix it.
# A finding is a hang when it runs longer than 2 seconds.
#
# AFL++ comes from the machine's package manager (afl++); the build step
# installs it when it is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
fuzz=$root/build/fuzz

need_afl() {
  if ! command -v afl-clang-fast++ >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends afl++ clang
  fi
}

build() {
  need_afl
  local generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  for variant in plain asan; do
    local extra=()
    [ "$variant" = asan ] && extra=(env AFL_USE_ASAN=1 AFL_USE_UBSAN=1)
    "${extra[@]}" env CC=afl-clang-fast CXX=afl-clang-fast++ \
      cmake -S . -B "$fuzz/$variant" "${generator[@]}" -DZEB_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
    "${extra[@]}" cmake --build "$fuzz/$variant" -j "${FUZZ_BUILD_JOBS:-4}"
  done
}

seeds() {
  mkdir -p "$fuzz/seeds"
  rm -rf "$fuzz/seeds/zeb" "$fuzz/seeds/bincheck" "$fuzz/seeds/objdump"
  mkdir -p "$fuzz/seeds/zeb" "$fuzz/seeds/bincheck" "$fuzz/seeds/objdump"
  # Sources: every end-to-end case's source that is small enough to mutate well.
  local n=0
  while IFS= read -r file; do
    [ "$(stat -c %s "$file")" -le 4096 ] || continue
    cp "$file" "$fuzz/seeds/zeb/$(printf 'case%04d' "$n").s"
    n=$((n + 1))
  done < <(find tests/cases -name '*.s' -not -path '*/bincheck/*' | sort)
  # bincheck: tests files and the sources with @BC comments.
  n=0
  while IFS= read -r file; do
    [ "$(stat -c %s "$file")" -le 4096 ] || continue
    cp "$file" "$fuzz/seeds/bincheck/$(printf 'tests%04d' "$n")"
    n=$((n + 1))
  done < <(find tests/cases/bincheck -type f \( -name '*.txt' -o -name '*.tests' -o -name '*.s' \) | sort)
  # zeb-objdump: the object and library fixtures.
  n=0
  while IFS= read -r file; do
    cp "$file" "$fuzz/seeds/objdump/$(printf 'file%04d' "$n")"
    n=$((n + 1))
  done < <(find tests/cases/objdump -type f \( -name '*.o' -o -name '*.lib' -o -name '*.bin' \) | sort)
  dictionary
  echo "seeds: $(ls "$fuzz/seeds/zeb" | wc -l) sources, $(ls "$fuzz/seeds/bincheck" | wc -l) tests files," \
    "$(ls "$fuzz/seeds/objdump" | wc -l) object files; dictionary: $(wc -l < "$fuzz/zeb.dict") words"
}

# Every directive name (with its dot), every mnemonic and the keywords and
# operators that the language is made of.
dictionary() {
  {
    grep -o '{"[A-Z0-9_]*", ' assembler/directives/directive_table.cpp | sed 's/{"\([A-Z0-9_]*\)", /".\1"/'
    grep -o '{"[A-Z0-9@]*", 0x' assembler/phase1/cp1610_table.cpp | sed 's/{"\([A-Z0-9@]*\)", 0x/"\1"/' | sort -u
    for word in ENDME ENDRO ENDS ENDST ENDE ENDU NEXTU ENDM ENDR ENDIF ENDB ENDA ENDASM ENDHEX \
      SLOT DEFAULTSLOT SLOTSIZE BANKSTOTAL BANKSIZE BANKS FREE FORCE OVERWRITE SEMIFREE SUPERFREE \
      NAMESPACE ONCE ISOLATED ARGS INDEX START STEP SKIP READ SWAP FILTER INSTANCEOF VALUES SIZE \
      EXPORT KEEP ALIGN ORGA RETURNORG APPENDTO AFTER PRIORITY R0 R1 R2 R3 R4 R5 R6 R7 SP PC NARGS; do
      printf '"%s"\n' "$word"
    done
    for token in '\\1' '\\@' '?1' '{' '}' '@' '@@' '-' '+' '<<' '>>' '&&' '||' '==' '!=' '<=' '>=' '#' '$' '%' \
      ':' ',' '(' ')' '\"' '\\n' '.b' '.w' '.l' '__label__'; do
      printf '"%s"\n' "$token"
    done
  } | sort -u > "$fuzz/zeb.dict"
}

run() {
  local program=$1 minutes=$2 jobs=${3:-1}
  local seconds=$((minutes * 60))
  local out=$fuzz/out/$program
  local binary args=() seeds_dir=$fuzz/seeds/$program
  case $program in
    zeb) binary=zeb-cp1610 ;;
    bincheck) binary=bincheck ;;
    objdump) binary=zeb-objdump; args=(@@) ;;
    *) echo "fuzz.sh: unknown program $program (zeb, bincheck or objdump)" >&2; exit 2 ;;
  esac
  [ -d "$seeds_dir" ] || seeds
  mkdir -p "$out"
  # The machine is shared: no binding to a core that another job may be using.
  export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_AFFINITY=1 AFL_AUTORESUME=1
  local pids=()
  for i in $(seq 0 $((jobs - 1))); do
    local role=(-S "s$i") variant=plain
    [ "$i" -eq 0 ] && role=(-M main)
    [ $((i % 2)) -eq 1 ] && variant=asan
    local extra=()
    [ "$variant" = asan ] && extra=(-m none)
    # Each instance runs in a scratch directory of its own, so that whatever a
    # fuzzed input writes (.OUTNAME, included paths, temporaries) stays there.
    local scratch=$out/work-$i
    mkdir -p "$scratch/tmp"
    if [ "$program" = bincheck ]; then
      # The binaries that the seeds name are found in the scratch directory;
      # every other pair of instances reads the tests from source comments.
      cp -r tests/cases/bincheck/. "$scratch/"
      case $((i / 2 % 2)) in
        0) args=(@@) ;;
        1) args=(-s @@) ;;
      esac
    fi
    if [ "$program" = zeb ]; then
      case $((i / 2 % 3)) in
        0) args=(-t @@) ;;
        1) args=(-i -v2 -o out.o @@) ;;
        2) args=(-l out.lib @@) ;;
      esac
    fi
    (cd "$scratch" && AFL_TMPDIR=$scratch TMPDIR=$scratch/tmp exec afl-fuzz "${role[@]}" "${extra[@]}" -V "$seconds" -t 2000 \
      -x "$fuzz/zeb.dict" -i "$seeds_dir" -o "$out" -- "$fuzz/$variant/bin/$binary" "${args[@]}" \
      >"$out/log-$i.txt" 2>&1) &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  status
}

status() {
  for out in "$fuzz"/out/*; do
    [ -d "$out" ] || continue
    echo "== $(basename "$out")"
    for instance in "$out"/*/; do
      [ -f "$instance/fuzzer_stats" ] || continue
      awk -F' *: *' '/^(run_time|execs_done|corpus_count|saved_crashes|saved_hangs)/ {printf "%s=%s ", $1, $2}' \
        "$instance/fuzzer_stats"
      echo "($(basename "$instance"))"
    done
  done
}

# Every crash and hang, replayed with the command line of the instance that
# found it (its cmdline file) on both builds, in a scratch directory with its
# own TMPDIR; a temporary left behind is reported too.
triage() {
  local programs=("$@")
  [ ${#programs[@]} -gt 0 ] || programs=(zeb bincheck objdump)
  local scratch
  scratch=$(mktemp -d)
  mkdir -p "$scratch/tmp"
  for program in "${programs[@]}"; do
    for finding in "$fuzz/out/$program"/*/crashes/id:* "$fuzz/out/$program"/*/hangs/id:*; do
      [ -f "$finding" ] || continue
      local instance cmdline=()
      instance=$(dirname "$(dirname "$finding")")
      mapfile -t cmdline < "$instance/cmdline"
      echo "== $program ${finding#"$fuzz/out/$program/"}"
      for variant in plain asan; do
        local command=("$fuzz/$variant/bin/$(basename "${cmdline[0]}")")
        for word in "${cmdline[@]:1}"; do
          [ "$word" = @@ ] && word=$finding
          command+=("$word")
        done
        local start end status
        start=$(date +%s%N)
        status=0
        (cd "$scratch" && TMPDIR=$scratch/tmp timeout 10 "${command[@]}" >"$scratch/out.txt" 2>&1) || status=$?
        end=$(date +%s%N)
        printf '  %-5s exit %3d in %5d ms: %s\n' "$variant" "$status" $(((end - start) / 1000000)) \
          "$(grep -m1 -E 'ERROR|Sanitizer|runtime error|Out of memory|^[A-Z_0-9]+:' "$scratch/out.txt" | cut -c1-150)"
        if [ -n "$(ls -A "$scratch/tmp")" ]; then
          echo "        temporaries left: $(ls "$scratch/tmp" | tr '\n' ' ')"
          rm -f "$scratch/tmp"/*
        fi
      done
    done
  done
  rm -rf "$scratch"
}

case ${1:-} in
  build) build ;;
  seeds) seeds ;;
  run) shift; run "$@" ;;
  status) status ;;
  triage) shift; triage "$@" ;;
  *) sed -n '2,24p' "$0"; exit 2 ;;
esac
