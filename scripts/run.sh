#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the programs (no tests, no benchmarks) and starts Glimmerly.
# Arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/install-deps.sh" build
BUILD_DIR="$top/build" "$top/scripts/build.sh" -DGLIMMERLY_TESTS=OFF -DGLIMMERLY_BENCH=OFF -DGLIMMERLY_FUZZ=OFF
exec "$top/build/glimmerly" "$@"
