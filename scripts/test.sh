#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with warnings as errors and runs every test: the layer
# check, once in an ordinary build, the Windows build under Wine
# (scripts/test-windows.sh), once with AddressSanitizer and
# UndefinedBehaviorSanitizer; the Debian package, built and checked
# without installing it; then, where clang is installed, each fuzz target
# for 15 seconds (GLIMMERLY_SKIP_FUZZ=1 skips that).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
jobs=$(nproc)

"$top/scripts/install-deps.sh" build test
"$top/scripts/check-layers.sh"

options=(-DGLIMMERLY_TESTS=ON -DGLIMMERLY_BENCH=ON -DGLIMMERLY_WERROR=ON)
BUILD_DIR="$top/build" "$top/scripts/build.sh" "${options[@]}"
ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs"

# The Windows programs under Wine, compared with this build (where mingw-w64
# and Wine are installed; GLIMMERLY_SKIP_WINDOWS=1 skips it).
if [[ ${GLIMMERLY_SKIP_WINDOWS:-0} != 1 ]]; then
  BUILD_DIR="$top/build" WINDOWS_BUILD_DIR="$top/build-windows" "$top/scripts/test-windows.sh"
fi

deb=$(GLIMMERLY_WERROR=ON "$top/scripts/package.sh" | tail -1)
"$top/tests/packaging/check_package.sh" "$deb"

if [[ ${GLIMMERLY_SKIP_SANITIZERS:-0} != 1 ]]; then
  BUILD_DIR="$top/build-asan" BUILD_TYPE=Debug "$top/scripts/build.sh" "${options[@]}" -DGLIMMERLY_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$top/build-asan" --output-on-failure --parallel "$jobs"
fi

if [[ ${GLIMMERLY_SKIP_FUZZ:-0} != 1 ]]; then
  if command -v clang++ >/dev/null; then
    "$top/scripts/fuzz.sh" 15
  else
    echo "test: no clang++, so the fuzz targets are not run"
  fi
fi
