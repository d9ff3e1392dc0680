#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a
# fixed time on its seeds (made in code by make_fuzz_seeds) and the corpus
# it grew before (build-fuzz/corpus/<target>), after replaying every input
# that once crashed a target (tests/fuzz/regressions/<target>_fuzz/).
#   scripts/fuzz.sh [SECONDS [TARGET...]]   default 15 seconds, every target
#   scripts/fuzz.sh --build                 only build the targets and seeds
# Every target the build defines runs (build-fuzz/fuzz-targets.txt), each
# for the same time; as many run side by side as the machine has cores
# (GLIMMERLY_FUZZ_JOBS sets another number; 1 runs them one after another).
# A finding stops the run with libFuzzer's report; the input is saved as
# build-fuzz/crash-* and belongs in tests/fuzz/regressions/<target>_fuzz/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
build_only=0
[[ ${1:-} == --build ]] && { build_only=1; shift; }
seconds=${1:-15}
shift || true
targets=("$@")
jobs=${GLIMMERLY_FUZZ_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: GLIMMERLY_FUZZ_JOBS must be a positive number" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DGLIMMERLY_FUZZ=ON >/dev/null
cmake --build "$build" --parallel --target glimmerly_fuzz_targets
[[ $build_only == 1 ]] && exit 0
"$build/tests/fuzz/make_fuzz_seeds" "$build/seeds"
if [[ ${#targets[@]} == 0 ]]; then
  mapfile -t targets < <(sed 's/_fuzz$//' "$build/fuzz-targets.txt")
fi

# Files the targets write go to a memory file system where there is one.
tmp=${TMPDIR:-/tmp}
[[ -d /dev/shm && -w /dev/shm ]] && tmp=/dev/shm
for t in "${targets[@]}"; do
  [[ -x $build/tests/fuzz/${t}_fuzz ]] || { echo "fuzz: no target ${t}_fuzz" >&2; exit 2; }
  for input in "$top/tests/fuzz/regressions/${t}_fuzz"/*; do
    [[ -f $input ]] || continue
    TMPDIR=$tmp "$build/tests/fuzz/${t}_fuzz" "$input" 2>"$build/fuzz-$t-regression.log" || {
      tail -n 40 "$build/fuzz-$t-regression.log" >&2
      exit 1
    }
  done
done

# One target, its report in build-fuzz/fuzz-<target>.log.
run_target() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  (cd "$build" && TMPDIR=$tmp "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
     "$build/corpus/$t" "$build/seeds/$t" 2>"$build/fuzz-$t.log")
}

echo "fuzz: ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
declare -A running=()  # pid -> target
failed=()
finish_one() {
  local pid status=0 t
  wait -n -p pid "${!running[@]}" || status=$?
  t=${running[$pid]}
  unset "running[$pid]"
  if [[ $status == 0 ]]; then
    echo "fuzz: ${t}_fuzz $(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/fuzz-$t.log" | tail -n 1)"
  else
    failed+=("$t")
  fi
}
for t in "${targets[@]}"; do
  [[ ${#failed[@]} == 0 ]] || break
  while [[ ${#running[@]} -ge $jobs ]]; do finish_one; done
  run_target "$t" &
  running[$!]=$t
done
while [[ ${#running[@]} -gt 0 ]]; do finish_one; done
for t in "${failed[@]}"; do
  echo "fuzz: ${t}_fuzz found a fault:" >&2
  tail -n 40 "$build/fuzz-$t.log" >&2
done
[[ ${#failed[@]} == 0 ]]
