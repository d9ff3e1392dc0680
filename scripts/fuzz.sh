#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a
# fixed time on its seeds (made in code by make_fuzz_seeds) and the corpus
# it grew before (build-fuzz/corpus/<target>), after replaying every input
# that once crashed a target (tests/fuzz/regressions/<target>_fuzz/).
#   scripts/fuzz.sh [SECONDS [TARGET...]]   default 15 seconds, every target
# A finding stops the run with libFuzzer's report; the input is saved as
# build-fuzz/crash-* and belongs in tests/fuzz/regressions/<target>_fuzz/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-15}
shift || true
targets=("$@")
if [[ ${#targets[@]} == 0 ]]; then
  targets=(read_bitmap tile center reduce merge check_logo settings telnet_receive import journal fat_volume image_info)
fi

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DGLIMMERLY_FUZZ=ON >/dev/null
cmake --build "$build" --parallel
"$build/tests/fuzz/make_fuzz_seeds" "$build/seeds"

# Files the targets write go to a memory file system where there is one.
tmp=${TMPDIR:-/tmp}
[[ -d /dev/shm && -w /dev/shm ]] && tmp=/dev/shm
for t in "${targets[@]}"; do
  for input in "$top/tests/fuzz/regressions/${t}_fuzz"/*; do
    [[ -f $input ]] || continue
    TMPDIR=$tmp "$build/tests/fuzz/${t}_fuzz" "$input" 2>"$build/fuzz-$t-regression.log" || {
      tail -n 40 "$build/fuzz-$t-regression.log" >&2
      exit 1
    }
  done
done
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  echo "fuzz: ${t}_fuzz for ${seconds}s"
  (cd "$build" && TMPDIR=$tmp "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
     "$build/corpus/$t" "$build/seeds/$t" 2>"$build/fuzz-$t.log") || {
    tail -n 40 "$build/fuzz-$t.log" >&2
    exit 1
  }
  grep -E '^#[0-9]+[[:space:]]+DONE' "$build/fuzz-$t.log" | tail -n 1
done
