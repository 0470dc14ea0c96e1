#!/bin/bash
# Runs every fuzz target for a bounded time in the sanitizer tree: Clang,
# libFuzzer's coverage in every library, the address and undefined-behaviour
# sanitizers, warnings as errors (the tree tools/setup/run-tests.sh builds
# and runs the tests in). Builds that tree first unless one is given, writes
# the seeds, and exits non-zero when the build fails or a target finds a
# crash, a leak, a time-out or a sanitizer report; the inputs that did are
# named in the output.
#
#   tools/fuzz/run.sh [options] [TARGET...]      (default: every fuzz_* target)
#     --seconds N   time per target (default $FUZZ_SECONDS, else 30)
#     --jobs N      targets run side by side (default $FUZZ_JOBS, else half the cores)
#     --build DIR   keep the build and the corpora in DIR (default $FUZZ_BUILD_DIR,
#                   else a temporary folder removed at the end)
#     --tree DIR    take the fuzz targets of the sanitizer tree built in DIR
#                   (building only what of them is missing) instead of a build of its own
#     --targets-only  build the fuzz targets and what they need, not the whole tree
#     -h, --help    this text
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

usage() {
  sed -n '2,19p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}
source "$root/tools/setup/common.sh"

seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_JOBS:-}"
work="${FUZZ_BUILD_DIR:-}"
whole=1
tree=""
work_is_temp=0
shm=""
cleanup() {
  if [ -n "$shm" ]; then rm -rf "$shm"; fi
  if [ "$work_is_temp" = 1 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --seconds) [ $# -ge 2 ] || { echo "fuzz: --seconds needs a number" >&2; usage >&2; exit 2; }
               seconds="$2"; shift 2 ;;
    --jobs) [ $# -ge 2 ] || { echo "fuzz: --jobs needs a number" >&2; usage >&2; exit 2; }
            jobs="$2"; shift 2 ;;
    --build) [ $# -ge 2 ] || { echo "fuzz: --build needs a folder" >&2; usage >&2; exit 2; }
             work="$2"; shift 2 ;;
    --tree) [ $# -ge 2 ] || { echo "fuzz: --tree needs a folder" >&2; usage >&2; exit 2; }
            tree="$2"; shift 2 ;;
    --targets-only) whole=0; shift ;;
    -*) echo "fuzz: unknown option '$1'" >&2; usage >&2; exit 2 ;;
    fuzz_*) targets+=("$1"); shift ;;
    *) echo "fuzz: '$1' is no fuzz target (fuzz_...)" >&2; usage >&2; exit 2 ;;
  esac
done
for n in "$seconds" "${jobs:-1}"; do
  if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz: '$n' is no whole number above 0" >&2; usage >&2; exit 2
  fi
done
[ -n "$jobs" ] || jobs=$(( ($(nproc) + 1) / 2 ))

if [ -n "$tree" ] && ! grep -q '^KV_FUZZ:BOOL=ON' "$tree/CMakeCache.txt" 2>/dev/null; then
  echo "fuzz: $tree is no sanitizer tree with the fuzz targets (KV_FUZZ)" >&2
  echo "fuzz: build it with tools/setup/run-tests.sh sanitize, or leave out --tree (--build DIR keeps the tree)" >&2
  exit 2
fi

if [ -n "$work" ]; then
  # Absolute: each target runs in its own artifact folder.
  mkdir -p "$work" && work="$(cd "$work" && pwd)"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/kv-fuzz.XXXXXX")"
  work_is_temp=1
fi
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$here" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi

if [ -n "$tree" ]; then
  build="$(cd "$tree" && pwd)"
  cmake --build "$build" -j "$KV_JOBS" --target fuzz_seeds "${targets[@]}"
else
  build="$work/build"
  if ! kv_find_clang; then
    echo "fuzz: no clang++ found" >&2
    exit 1
  fi
  kv_sanitize_options
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  echo "fuzz: building with $KV_CXX in $build"
  cmake -S "$root" -B "$build" -G Ninja "${KV_SANITIZE_OPTIONS[@]}" "${launcher[@]}" \
    -DKV_BUILD_TESTS="$([ "$whole" = 1 ] && echo ON || echo OFF)" \
    -DKV_BUILD_BENCH="$([ "$whole" = 1 ] && echo ON || echo OFF)" >/dev/null
  if [ "$whole" = 1 ]; then
    cmake --build "$build" -j "$KV_JOBS"
  else
    cmake --build "$build" -j "$KV_JOBS" --target fuzz_seeds "${targets[@]}"
  fi
fi

# Seeds: the generated ones, and the line streams of tests/data for the
# targets that read device lines.
seeds="$work/seeds"
rm -rf "$seeds"
QT_QPA_PLATFORM=offscreen "$build/tools/fuzz/fuzz_seeds" "$seeds"
i=0
while IFS= read -r -d '' f; do
  stream="$(sed -e '/^#/d' -e 's/$/\r/' "$f")"
  mkdir -p "$seeds/fuzz_lines" "$seeds/fuzz_lad_replay" "$seeds/fuzz_legacy_lad_replay" "$seeds/fuzz_legacy_lines"
  # The line target's four setting bytes: output mode, cells, time base, flags
  # (the last stream with a longest line of 25 bytes, so that longer lines are dropped).
  for prefix in '\x00\x00\x00\x00' '\x01\x03\x02\x00' '\x02\x03\x02\x08' '\x00\x33\x00\x40'; do
    { printf "$prefix"; printf '%s\n' "$stream"; } > "$seeds/fuzz_lines/stream$i"
    i=$((i + 1))
  done
  # The replay targets: the kind chosen (charger, speed controller), then the file.
  { printf '\x00'; printf '%s\n' "$stream"; } > "$seeds/fuzz_lad_replay/$(basename "$f" .txt)"
  { printf '\x02'; printf '%s\n' "$stream"; } > "$seeds/fuzz_lad_replay/$(basename "$f" .txt)-controller"
  printf '%s\n' "$stream" > "$seeds/fuzz_legacy_lad_replay/$(basename "$f" .txt)"
  printf '%s\n' "$stream" > "$seeds/fuzz_legacy_lines/$(basename "$f" .txt)"
done < <(find "$root/tests/data/lines" -name '*.txt' -print0)

# The files a target writes and reads for each input go to memory where the
# system has a memory file system, so that an input waits for no disk (a file
# replaced by truncation is flushed when it closes on a disk's file system).
if [ -d /dev/shm ] && shm="$(mktemp -d /dev/shm/kv-fuzz.XXXXXX 2>/dev/null)"; then
  export TMPDIR="$shm"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t="$1" corpus="$work/corpus/$1" art="$work/artifacts/$1"
  rm -rf "$art"
  mkdir -p "$corpus" "$art"
  [ -d "$seeds/$t" ] && cp -f "$seeds/$t"/* "$corpus"/ 2>/dev/null || true
  [ -n "$(ls -A "$corpus")" ] || printf '\n' > "$corpus/empty"
  set +e
  (cd "$art" && "$build/tools/fuzz/$t" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=30 \
     -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$art/") > "$work/$t.log" 2>&1
  local status=$?
  set -e
  echo "$status" > "$work/$t.status"
}

echo "fuzz: running ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/tools/fuzz/$t" ]; then
    echo "fuzz: $t was not built" >&2
    exit 1
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  status="$(cat "$work/$t.status" 2>/dev/null || echo 1)"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || true)"
  if [ "$status" = 0 ]; then
    echo "fuzz: $t: no finding (${runs:-?} runs)"
    continue
  fi
  failed=1
  echo "fuzz: $t: FAILED (exit $status)" >&2
  grep -E 'ERROR|SUMMARY|fuzz: |runtime error|Test unit written|==[0-9]+==' "$work/$t.log" | head -30 >&2 || true
  tail -n 40 "$work/$t.log" >&2
  for a in "$work/artifacts/$t"/*; do
    [ -f "$a" ] || continue
    echo "fuzz: $t: artifact $a ($(wc -c < "$a") bytes):" >&2
    od -A d -c "$a" | head -12 >&2
    # A copy that outlives a temporary build folder.
    if [ -n "${FUZZ_ARTIFACTS:-}" ]; then
      mkdir -p "$FUZZ_ARTIFACTS"
      cp -f "$a" "$FUZZ_ARTIFACTS/$t-$(basename "$a")"
      echo "fuzz: $t: kept as $FUZZ_ARTIFACTS/$t-$(basename "$a")" >&2
    fi
  done
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: FAILED" >&2
  exit 1
fi
echo "fuzz: every target ran without a finding"
