#!/bin/bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test (offscreen, each test program
# with its own temporary config folder) and, when present, the bounded
# libFuzzer run of tools/fuzz.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kv_install_packages
kv_setup_german_locale
# No library may include a header of a library above it or depend on one.
python3 "$KV_ROOT/tools/check-layers.py" "$KV_ROOT" || exit 1

build="${KV_BUILD_DIR:-$KV_ROOT/build-tests}"
kv_build "$build" -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON

export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$(mktemp -d "${TMPDIR:-/tmp}/kv-config.XXXXXX")"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
# Every test runs once: a test that needs a second try is a fault to fix.
ctest --test-dir "$build" --output-on-failure -j "$KV_JOBS" --timeout 600 || status=1

# The fuzz script builds its own clang target and bounds its own time.
if [ -f "$KV_ROOT/tools/fuzz/run.sh" ]; then
  echo "== fuzzing (bounded)"
  bash "$KV_ROOT/tools/fuzz/run.sh" || status=1
fi

if [ "$status" -ne 0 ]; then
  echo "== FAILED" >&2
  exit 1
fi
echo "== all tests passed"
