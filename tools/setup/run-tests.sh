#!/bin/bash
# Installs what the build needs and runs every check, warnings as errors in
# both builds:
#   sanitize  Clang with AddressSanitizer and UndefinedBehaviorSanitizer, every
#             library with libFuzzer's coverage: build (the fuzz targets
#             included, the benchmarks only checked), then every test
#   x         the tests that need a real X server with a window manager
#             (label "xstage"), each under its own Xvfb with openbox, in the
#             sanitizer build
#   fuzz      every fuzz target of the sanitizer build for a bounded time
#             (tools/fuzz/run.sh)
#   optimized GCC optimized at -O2 (the level of a RelWithDebInfo build,
#             without its debug information): build (benchmarks included),
#             then every test
# The first three need the sanitizer build, which is built first when one
# of them runs. The optimized build needs nothing: it starts at once, at a
# lower processor priority, and takes the time the rest leaves (the
# sanitizer build's steps that only one core can do, and the suites, which
# wait on timers and other processes more than they compute); its tests
# follow it. After the sanitizer build its tests run beside the X stage, and
# the fuzz targets at a lower priority still. Each stage writes its log;
# the logs are shown when the stage ends, and the time of each stage (and
# the processor time it took) at the end. Tests run offscreen, each test
# program with its own config folder.
#
#   tools/setup/run-tests.sh [--serial] [STAGE...]   (default: every stage)
#     --serial   one stage after the other
#   Environment: KV_JOBS (parallel jobs, default the cores), KV_BUILD_DIR
#   (the sanitizer build, default build-tests), KV_OPT_BUILD_DIR (default
#   build-optimized), SUITE_JOBS (tests side by side in the offscreen suites,
#   default twice KV_JOBS), FUZZ_SECONDS (per fuzz target, default 20),
#   FUZZ_JOBS (fuzz targets side by side, default KV_JOBS).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
  sed -n '2,32p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}

serial=0
stages=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --serial) serial=1; shift ;;
    sanitize|optimized|fuzz|x) stages+=("$1"); shift ;;
    *) echo "run-tests: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[ ${#stages[@]} -gt 0 ] || stages=(sanitize x fuzz optimized)
wants() { [[ " ${stages[*]} " == *" $1 "* ]]; }

kv_install_packages
kv_setup_german_locale
# No library may include a header of a library above it or depend on one.
python3 "$KV_ROOT/tools/check-layers.py" "$KV_ROOT" || exit 1
# Both builds below combine sources into units; the set-up's build compiles
# each alone, so a source must include what it names.
python3 "$KV_ROOT/tools/check-includes.py" "$KV_ROOT" || exit 1

san_build="${KV_BUILD_DIR:-$KV_ROOT/build-tests}"
opt_build="${KV_OPT_BUILD_DIR:-$KV_ROOT/build-optimized}"
fuzz_dir="${FUZZ_BUILD_DIR:-$KV_ROOT/build-fuzzing}"
logs="$KV_ROOT/build-logs"
mkdir -p "$logs"

# Combined units (KV_UNITY) and precompiled headers (KV_PCH): a clean build
# in a fraction of the time.
common=(-DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON)
if command -v ccache >/dev/null 2>&1; then
  common+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths below the tree are hashed relative to it, so another clone of the
  # same sources reuses the cache.
  export CCACHE_BASEDIR="$KV_ROOT" CCACHE_NOHASHDIR=true
fi

export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$(mktemp -d "${TMPDIR:-/tmp}/kv-config.XXXXXX")"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

# A stage's step, its output into the stage's log; its seconds are kept.
# Its processor seconds (user and system, every process of the step) are
# kept too: on a shared machine they tell what the stage costs, its
# seconds only what it took beside the others.
step() {
  local name="$1"; shift
  local status=0 wall user system TIMEFORMAT='%0R %0U %0S'
  echo "== $name: $*" >> "$logs/$name.log"
  { time { "$@" >> "$logs/$name.log" 2>&1 || status=$?; }; } 2> "$logs/$name.time"
  read -r wall user system < "$logs/$name.time"
  echo "$name $wall $((user + system)) $status" >> "$logs/times"
  return "$status"
}

build() {
  local dir="$1"; shift
  cmake -S "$KV_ROOT" -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$KV_JOBS"
}

# As build, at a lower processor priority (what it starts inherits it): the
# rest of the run gets the processor first when both want it. Not the
# lowest: beside the other work of a busy machine it still takes its share.
build_below() {
  ( renice -n 5 -p "$BASHPID" >/dev/null && build "$@" )
}

# suite <build dir> [ctest options...]   (SUITE_JOBS: tests side by side)
suite() {
  local dir="$1"; shift
  # Every test runs once: a test that needs a second try is a fault to fix.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    ctest --test-dir "$dir" --output-on-failure -j "$SUITE_JOBS" --timeout 600 "$@"
}

show() {
  echo "-------- $1 --------"
  cat "$logs/$1.log"
}

: > "$logs/times"
for s in sanitize-build sanitize-tests x-tests fuzz optimized-build optimized-tests; do : > "$logs/$s.log"; done
status=0
pending=()
# Waits for the background steps started so far and shows their logs.
collect() {
  local p name
  for p in "${pending[@]}"; do
    wait "${p%%:*}" || status=1
    for name in ${p#*:}; do show "$name"; done
  done
  pending=()
}
# Runs a command in the background (or at once with --serial); the logs of
# the steps it runs, `names`, are shown when it is collected.
in_background() {
  local names="$1" name; shift
  if [ "$serial" = 1 ]; then
    "$@" || status=1
    for name in $names; do show "$name"; done
  else
    "$@" &
    pending+=("$!:$names")
  fi
}
# Runs a step in the background (or at once with --serial).
later() {
  local name="$1"; shift
  in_background "$name" step "$name" "$@"
}

# Most tests wait on timers, ports and other processes, so twice as many as
# there are cores keep the cores busy; those of the X stage, two at a time
# at most: each is a program under the sanitizers with an X server and a
# window manager of its own, and a window manager starved of time answers
# late.
offscreen_jobs="${SUITE_JOBS:-$((KV_JOBS * 2))}"
x_jobs=$(( KV_JOBS < 2 ? KV_JOBS : 2 ))

# The optimized build and then its tests, every test but the X stage's.
optimized() {
  # The tests' own sources need no optimisation: the code they test has it.
  step optimized-build build_below "$opt_build" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
      -DKV_TEST_CXX_FLAGS=-O0 -DKV_WERROR=ON -DKV_UNITY=ON -DKV_PCH=ON $(kv_linker_options) "${common[@]}" || return 1
  SUITE_JOBS=$offscreen_jobs step optimized-tests suite "$opt_build" -LE xstage
}

total_start=$SECONDS
if wants optimized; then
  echo "== optimized: building with GCC, -O2, in $opt_build, at a lower priority; then every test but the X stage's"
  in_background "optimized-build optimized-tests" optimized
fi
if wants sanitize || wants x || wants fuzz; then
  echo "== sanitize: building with Clang, AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage in $san_build"
  kv_find_clang || { echo "run-tests: no clang++ found" >&2; exit 1; }
  kv_sanitize_options
  if step sanitize-build build "$san_build" "${KV_SANITIZE_OPTIONS[@]}" "${common[@]}"; then
    show sanitize-build
    if wants sanitize; then
      echo "== sanitize: running every test but the X stage's"
      SUITE_JOBS=$offscreen_jobs later sanitize-tests suite "$san_build" -LE xstage
    fi
    if wants fuzz; then
      # Below the suites, whose waits for their events come before the
      # fuzzers' computing, and below the optimized build, which the last
      # stage waits for: the fuzzers compute for their seconds only.
      echo "== fuzz: running every fuzz target, at a lower priority"
      later fuzz nice -n 10 bash "$KV_ROOT/tools/fuzz/run.sh" --tree "$san_build" --build "$fuzz_dir" \
        --seconds "${FUZZ_SECONDS:-20}" --jobs "${FUZZ_JOBS:-$KV_JOBS}"
    fi
    if wants x; then
      # Beside the offscreen tests, which mostly wait; what computes beside
      # it (the optimized build, the fuzz targets) has a lower priority, so
      # that the window manager and the windows under the sanitizers get the
      # processor whenever they want it.
      echo "== x: running the tests that need an X server with a window manager"
      ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}:suppressions=$KV_ROOT/tools/xstage/asan.supp" \
      SUITE_JOBS=$x_jobs step x-tests suite "$san_build" -L xstage || status=1
      show x-tests
    fi
  else
    show sanitize-build; status=1
  fi
fi
collect

echo "== time of each stage (seconds, and processor seconds; the stages overlap):"
cpu_total=0
while read -r name seconds cpu result; do
  printf '   %-16s %5ss %7ss cpu  %s\n' "$name" "$seconds" "$cpu" \
    "$([ "$result" = 0 ] && echo ok || echo "FAILED ($result)")"
  cpu_total=$((cpu_total + cpu))
done < "$logs/times"
printf '   %-16s %5ss %7ss cpu  (%s cores)\n' total "$((SECONDS - total_start))" "$cpu_total" "$(nproc)"
if [ "$status" -ne 0 ]; then
  # The logs above scroll away on a long run; what failed is repeated here,
  # at the end, where a reader of the last lines finds it.
  while read -r name seconds cpu result; do
    [ "$result" = 0 ] && continue
    echo "== what $name printed about its failure:"
    if [ "$name" = fuzz ]; then
      grep -E '^fuzz: |SUMMARY|ERROR|runtime error' "$logs/$name.log" | grep -v 'no finding' | tail -n 60 || true
    else
      # the expectation that failed, with the values it printed, then the names
      grep -E -A8 ': Failure$' "$logs/$name.log" | head -n 120 || true
      grep -E 'FAILED|Failed|error:|\*\*\*|SUMMARY' "$logs/$name.log" | tail -n 60 || true
    fi
  done < "$logs/times"
  echo "== FAILED" >&2
  exit 1
fi
echo "== all tests passed"
