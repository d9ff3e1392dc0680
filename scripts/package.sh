#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into build-package/ (or $BUILD_DIR): the
# programs alone (no tests), glimmerly-cli linked to the system's shared
# libraries as Debian wants, then CPack over the same install rules that
# `cmake --install` follows. Prints the package's path last.
#   scripts/package.sh && sudo apt install ./build-package/glimmerly_*.deb
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build-package}
"$top/scripts/install-deps.sh" build
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations bound at start) and optimisation level, without -g: the
# package is stripped anyway.
flags() {
  local word kept=()
  for word in $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); do
    [[ $word == -g ]] || kept+=("$word")
  done
  echo "${kept[*]}"
}
# A build error shows its compiler output; a good build only the package's name.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
BUILD_DIR="$build" BUILD_TYPE=Release "$top/scripts/build.sh" \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DGLIMMERLY_TESTS=OFF -DGLIMMERLY_BENCH=OFF -DGLIMMERLY_FUZZ=OFF -DGLIMMERLY_SANITIZE=OFF \
  -DGLIMMERLY_STATIC_CLI=OFF -DGLIMMERLY_WERROR="${GLIMMERLY_WERROR:-OFF}" >"$log" 2>&1 ||
  { cat "$log" >&2; exit 1; }
rm -f "$build"/glimmerly_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB)
ls "$build"/glimmerly_*.deb
