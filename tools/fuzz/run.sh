#!/bin/bash
# Builds the device-line fuzz target with libFuzzer and the address and undefined
# behaviour sanitizers, seeds it with the line-stream fixtures and runs it for a
# bounded time. Exits non-zero when the build fails or the fuzzer finds a crash,
# a leak or a sanitizer report.
#
#   tools/fuzz/run.sh                 # 60 seconds
#   FUZZ_SECONDS=300 tools/fuzz/run.sh
#   FUZZ_BUILD_DIR=/tmp/fz tools/fuzz/run.sh   # keep the build and the corpus
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${FUZZ_SECONDS:-60}"
cxx="${FUZZ_CXX:-}"
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14 clang++-15 clang++-16; do
    if command -v "$c" >/dev/null 2>&1; then cxx="$c"; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz: no clang++ found" >&2
  exit 1
fi

if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  work="$FUZZ_BUILD_DIR"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/kv-fuzz.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi

qt_flags="$(pkg-config --cflags Qt6Core)"
qt_libs="$(pkg-config --libs Qt6Core)"

sources=(
  "$here/fuzz_lines.cpp"
  "$root/devicelink/lines/FieldScan.cpp"
  "$root/devicelink/lines/SerFifo.cpp"
  "$root/devicelink/lines/VantorCmt.cpp"
  "$root/devicelink/lines/DeviceIdent.cpp"
  "$root/devicelink/lines/DeviceBase.cpp"
  "$root/devicelink/lines/DeviceClasses.cpp"
  "$root/devicelink/lines/DeviceList.cpp"
  "$root/devicelink/lines/OnlineObj.cpp"
  "$root/packdata/model/AkkuData.cpp"
  "$root/packdata/model/PackGlobals.cpp"
  "$root/platform/ProgramVariant.cpp"
)

echo "fuzz: building with $cxx in $work"
objs=()
for src in "${sources[@]}"; do
  obj="$work/$(basename "$src" .cpp).o"
  "$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
    -fno-omit-frame-pointer -I"$root/devicelink/lines" -I"$root/devicelink/engine" -I"$root/packdata/model" -I"$root/platform" \
    -I"$root/appbase/settings" -I"$root/appbase/document" -I"$root/resources" \
    $qt_flags -c "$src" -o "$obj" &
  objs+=("$obj")
done
fail=0
for job in $(jobs -p); do wait "$job" || fail=1; done
if [ "$fail" -ne 0 ]; then
  echo "fuzz: compile failed" >&2
  exit 1
fi
"$cxx" -fsanitize=fuzzer,address,undefined -o "$work/fuzz_lines" "${objs[@]}" $qt_libs

corpus="$work/corpus"
mkdir -p "$corpus"
# Seeds: every fixture stream, behind four setting bytes for each controller output mode.
i=0
while IFS= read -r -d '' f; do
  for prefix in '\x00\x00\x00\x00' '\x01\x03\x02\x00' '\x02\x03\x02\x08'; do
    { printf "$prefix"; sed -e '/^#/d' -e 's/$/\r/' "$f"; } > "$corpus/seed$i"
    i=$((i + 1))
  done
done < <(find "$root/tests/data/lines" -name '*.txt' -print0)

echo "fuzz: running for ${seconds}s"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$work"
set +e
"$work/fuzz_lines" "$corpus" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED (exit $status); crash input kept in the output above" >&2
  for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$a" ] && { echo "fuzz: artifact $(basename "$a"):" >&2; od -c "$a" | head -20 >&2; }
  done
  exit "$status"
fi
echo "fuzz: no crash"
