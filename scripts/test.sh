#!/usr/bin/env bash
# Checks the includes against the layers and the formatting, then builds (warnings are
# errors) and runs every test: the optimised build, the sanitizer build, the fuzz targets
# (briefly) and the benchmarks (built once, without the tests, in build/bench; run once
# each, briefly). Exits non-zero when anything fails.
#   scripts/test.sh           everything
#   scripts/test.sh --quick   the checks, the optimised build and its tests only
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

bash scripts/setup.sh

step() { printf '\n=== %s\n' "$*"; }

step "layers (scripts/check_layers.py)"
python3 scripts/check_layers.py
step "formatting (clang-format; scripts/format.sh fixes it)"
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror

step "build (default)"
# The benchmarks are built once, below, in a build folder of their own.
cmake --preset default -DARCADE_WERROR=ON -DARCADE_BENCH=OFF >/dev/null
cmake --build --preset default -j "$jobs"
step "tests (default)"
ctest --preset default -j "$jobs"

if [ "$quick" = 1 ]; then exit 0; fi

step "build (benchmarks alone, tests off)"
cmake --preset bench -DARCADE_WERROR=ON >/dev/null
cmake --build --preset bench -j "$jobs"
step "benchmarks (one brief run each)"
for b in build/bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "--- $(basename "$b")"
  "$b" --benchmark_min_time=0.01 >/dev/null
done

step "build (address and undefined-behaviour sanitizers)"
cmake --preset asan -DARCADE_WERROR=ON >/dev/null
cmake --build --preset asan -j "$jobs"
step "tests (sanitizers)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan -j "$jobs"

step "fuzz targets (${fuzz_seconds} s each)"
cmake --preset fuzz -DARCADE_WERROR=ON >/dev/null
cmake --build --preset fuzz -j "$jobs"
fuzzers=(build/fuzz/fuzz/*_fuzz)
if [ -x "${fuzzers[0]:-}" ]; then
  pids=()
  for f in "${fuzzers[@]}"; do
    name=$(basename "$f")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    # Readers where long inputs reach the slow paths get inputs up to 200 KB, and an input
    # that takes longer than the time-out fails the run.
    limits=(-timeout=10)
    case "$name" in
      remote_settings_fuzz|command_nesting_fuzz) limits=(-max_len=204800 -timeout=5) ;;
    esac
    "$f" -max_total_time="$fuzz_seconds" "${limits[@]}" -rss_limit_mb=2048 \
      "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1 &
    pids+=("$!:$name")
  done
  failed=0
  for entry in "${pids[@]}"; do
    pid=${entry%%:*}; name=${entry#*:}
    if wait "$pid"; then echo "$name: no crash"; else echo "$name: FAILED"; tail -40 "build/fuzz/$name.log"; failed=1; fi
  done
  [ "$failed" = 0 ] || exit 1
fi

echo
echo "all checks passed"
