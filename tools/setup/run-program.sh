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
# The program starts in the home folder, where its file dialogs first offer
# to keep recordings, exports and PDFs, not in this work tree; a file named
# on the command line is still found where it was named.
args=()
for a in "$@"; do
  if [ "${a#-}" = "$a" ] && [ -e "$a" ]; then a="$(realpath -- "$a")"; fi
  args+=("$a")
done
cd "${HOME:-/}"
exec "$build/apps/$program" "${args[@]}"
