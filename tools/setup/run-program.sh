#!/bin/bash
# Installs what the build needs, builds the programs and starts one of them.
#   tools/setup/run-program.sh [corvane|tessarin|tessarinfull] [file to open ...]
# Without a display the program runs on Qt's offscreen platform.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

program=corvane
case "${1:-}" in
  corvane|tessarin|tessarinfull) program="$1"; shift ;;
esac

kv_install_packages
build="${KV_BUILD_DIR:-$KV_ROOT/build-release}"
kv_build "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  echo "== no display: $program runs offscreen (stop it with Ctrl+C)"
fi
exec "$build/apps/$program" "$@"
