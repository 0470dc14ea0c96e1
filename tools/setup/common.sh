# Shared steps of the set-up scripts (sourced, not run).
# Fresh Debian 12, run as root (or with sudo available), no display needed.

KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
KV_JOBS="${KV_JOBS:-$(nproc)}"

# Build tools, Qt 6, GoogleTest/GoogleMock, Google Benchmark, udev for serial
# plug events, clang with its libFuzzer runtime, the German locale for the
# number-format test, a font for offscreen drawing, poppler's pdftoppm
# to render printed pages back for the print tests, python3 for the
# layer check, lld, which links the large test programs of the checks
# many times faster than the GNU linker, and for the X stage the virtual X
# server, a window manager and the X tools its tests drive windows with
# (xrandr, of x11-xserver-utils, adds and removes the monitors); Qt's
# own translations, so that its dialogs speak the user's language;
# libfile-mimeinfo-perl, whose `mimetype` is the only way xdg-utils reads the
# user's MIME database on a desktop with only a window manager (without it
# `xdg-open` takes a pack for application/octet-stream and opens nothing);
# desktop-file-utils, whose `update-desktop-database` writes the cache of the
# types each program opens (mimeinfo.cache), which the programs' registration
# runs and without which `mimeopen` finds no program for any of the types;
# xdg-utils, whose `xdg-open` opens the files and web pages the programs hand
# on and whose `xdg-email` sends a pack by e-mail.
KV_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
             libudev-dev clang libclang-rt-14-dev lld locales fonts-dejavu-core poppler-utils python3
             xvfb openbox xdotool x11-utils x11-xserver-utils qt6-translations-l10n libfile-mimeinfo-perl
             desktop-file-utils xdg-utils)

kv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kv_install_packages() {
  if [ "${KV_SKIP_APT:-0}" = 1 ]; then return 0; fi
  local missing=()
  for p in "${KV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -eq 0 ]; then return 0; fi
  echo "== installing: ${missing[*]}"
  kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

kv_setup_german_locale() {
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then return 0; fi
  echo "== generating the de_DE.UTF-8 locale"
  if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    kv_as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | kv_as_root tee -a /etc/locale.gen >/dev/null
  fi
  kv_as_root locale-gen
}

# The CMake options that link with lld when it is there (GCC and Clang both
# take it).
kv_linker_options() {
  if command -v ld.lld >/dev/null 2>&1; then
    echo "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"
  fi
}

# The Clang that builds the sanitizer tree (KV_CC, KV_CXX); false when there
# is none.
kv_find_clang() {
  local v
  for v in "" -14 -15 -16; do
    if command -v "clang++$v" >/dev/null 2>&1 && command -v "clang$v" >/dev/null 2>&1; then
      KV_CC="clang$v"; KV_CXX="clang++$v"; return 0
    fi
  done
  return 1
}

# The CMake options of the sanitizer tree (after kv_find_clang), into the
# array KV_SANITIZE_OPTIONS: Clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, every library with libFuzzer's coverage, so
# that one build both runs the tests under the sanitizers and gives the fuzz
# targets; line tables are all a report needs. The libraries are optimised a
# little (-O1), as fuzzing wants; the tests' own sources not at all.
kv_sanitize_options() {
  KV_SANITIZE_OPTIONS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -O1"
                       "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1" -DKV_TEST_CXX_FLAGS=-O0
                       -DCMAKE_C_COMPILER="$KV_CC" -DCMAKE_CXX_COMPILER="$KV_CXX" -DKV_FUZZ=ON
                       -DKV_WERROR=ON -DKV_UNITY=ON -DKV_PCH=ON $(kv_linker_options))
}

# kv_build <build dir> <cmake options...>
kv_build() {
  local dir="$1"; shift
  cmake -S "$KV_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$KV_JOBS"
}
