#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with warnings as errors and runs every test: the layer
# check, once in an ordinary build (the documents' links among them), the
# Windows build under Wine (scripts/test-windows.sh), once with
# AddressSanitizer and UndefinedBehaviorSanitizer; the Debian packages,
# built twice from the commit and checked without installing them; then, where clang is installed,
# each fuzz target for 15 seconds (GLIMMERLY_SKIP_FUZZ=1 skips that;
# GLIMMERLY_SKIP_WINDOWS=1 and GLIMMERLY_SKIP_SANITIZERS=1 skip theirs).
#
# On a machine of 6 cores or more the independent steps run side by side
# in lanes (ordinary build and tests, then the Windows comparison; the
# Windows build; the sanitizer build and tests; the package; the fuzz
# targets); on fewer, one after another. GLIMMERLY_TEST_LANES=1 asks for one
# after another, =0 for side by side. Each step writes its own log in
# build-logs/; a step that fails has its log printed, and the command fails.
# ctest starts the slowest tests first (tests/order/slow-tests.cmake).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
jobs=$(nproc)
logs=$top/build-logs
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS

case ${GLIMMERLY_TEST_LANES:-auto} in
  auto) if [[ $jobs -ge 6 ]]; then side_by_side=1; else side_by_side=0; fi ;;
  1) side_by_side=0 ;;
  0) side_by_side=1 ;;
  *) echo "test: GLIMMERLY_TEST_LANES is 1 (one step after another) or 0 (side by side)" >&2; exit 2 ;;
esac
# Builds running side by side share the cores (and the memory their
# compilers take).
if [[ $side_by_side == 1 ]]; then
  export CMAKE_BUILD_PARALLEL_LEVEL=$(((jobs + 1) / 2))
fi

# Runs one step, its output into build-logs/NAME.log, and notes its time
# (and the processor time it took); a failed step is noted in
# build-logs/failed. A step that nothing waits for may run at a lower
# priority (step_nice), so that the longest lane gets the cores first. (A
# step runs where `set -e` does not hold, so each step below chains its
# commands with &&.)
step_nice=0
step() {
  local name=$1 begun=$SECONDS status=0 nice=$step_nice cpu
  shift
  local TIMEFORMAT='%U %S'
  # (time's report goes to the braces' standard error, not into the log.)
  { time {
      (
        [[ $nice == 0 ]] || renice -n "$nice" -p "$BASHPID" >/dev/null
        "$@"
      ) >"$logs/$name.log" 2>&1
    }; } 2>"$logs/$name.cpu" || status=$?
  cpu=$(awk '{ printf "%d", $1 + $2 }' "$logs/$name.cpu")
  local took=$((SECONDS - begun))
  echo "$name $took $status $cpu" >>"$logs/times"
  if [[ $status == 0 ]]; then
    echo "test: $name passed in $took s"
  else
    echo "$name" >>"$logs/failed"
    echo "test: $name FAILED (status $status) after $took s; its log follows"
    sed "s/^/$name| /" "$logs/$name.log"
  fi
  return "$status"
}

options=(-DGLIMMERLY_TESTS=ON -DGLIMMERLY_BENCH=ON -DGLIMMERLY_WERROR=ON)
want_windows=$([[ ${GLIMMERLY_SKIP_WINDOWS:-0} != 1 ]] && echo 1 || echo 0)
want_sanitizers=$([[ ${GLIMMERLY_SKIP_SANITIZERS:-0} != 1 ]] && echo 1 || echo 0)
want_fuzz=0
if [[ ${GLIMMERLY_SKIP_FUZZ:-0} != 1 ]]; then
  if command -v clang++ >/dev/null; then
    want_fuzz=1
  else
    echo "test: no clang++, so the fuzz targets are not run"
  fi
fi

deps() { "$top/scripts/install-deps.sh" build test; }
layers() { "$top/scripts/check-layers.sh"; }
# Line tables only (-g1): a failure's backtrace still names files and
# lines, and the compilers take a quarter less time than with full -g.
lines_only=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
build() { BUILD_DIR="$top/build" "$top/scripts/build.sh" "${options[@]}" "${lines_only[@]}"; }
tests() {
  ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs"
}
# The Windows programs under Wine, compared with the ordinary build (where
# mingw-w64 and Wine are installed).
windows_build() { WINDOWS_BUILD_DIR="$top/build-windows" "$top/scripts/test-windows.sh" --build; }
windows() { BUILD_DIR="$top/build" WINDOWS_BUILD_DIR="$top/build-windows" "$top/scripts/test-windows.sh"; }
package() { "$top/tests/packaging/check_package.sh"; }
# At -O1, as the sanitizers' own guides advise: their tests run three
# times faster than at -O0, with every check still made. GCC's
# maybe-uninitialized warning then fires falsely inside libstdc++'s
# instrumented code; the ordinary build keeps that warning.
asan_build() {
  # (The benchmarks are built once, in the ordinary build; none runs here.)
  BUILD_DIR="$top/build-asan" BUILD_TYPE=Debug "$top/scripts/build.sh" -DGLIMMERLY_TESTS=ON -DGLIMMERLY_WERROR=ON \
    -DGLIMMERLY_SANITIZE=ON \
    "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1 -Wno-maybe-uninitialized" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1"
}
asan_tests() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$top/build-asan" --output-on-failure --parallel "$jobs"
}
fuzz_build() { "$top/scripts/fuzz.sh" --build; }
fuzz() { "$top/scripts/fuzz.sh" 15; }

# Installing comes first: every other step needs the packages.
in_order() {
  step layers layers && step build build && step tests tests &&
    if [[ $want_windows == 1 ]]; then step windows-build windows_build && step windows windows; fi &&
    step package package &&
    if [[ $want_sanitizers == 1 ]]; then step asan-build asan_build && step asan-tests asan_tests; fi &&
    if [[ $want_fuzz == 1 ]]; then step fuzz-build fuzz_build && step fuzz fuzz; fi
}
# The Windows build needs no Linux build, and its comparison needs both.
ordinary_lane() {
  local windows_build_job= status=0
  if [[ $want_windows == 1 ]]; then
    step windows-build windows_build &
    windows_build_job=$!
  fi
  step layers layers && step build build && step tests tests || status=1
  if [[ -n $windows_build_job ]]; then
    wait "$windows_build_job" && [[ $status == 0 ]] && step windows windows || status=1
  fi
  return "$status"
}
# Waits until each named step that runs has ended, as build-logs/times
# tells, or any step has failed (the step named may then never start).
wait_for_steps() {
  local name
  for name in "$@"; do
    [[ $name == asan-build && $want_sanitizers == 0 ]] && continue
    until grep -q "^$name " "$logs/times" 2>/dev/null || [[ -s $logs/failed ]]; do sleep 1; done
  done
}
side_by_side() {
  local lanes=()
  ordinary_lane &
  lanes+=($!)
  if [[ $want_sanitizers == 1 ]]; then
    { step asan-build asan_build && step asan-tests asan_tests; } &
    lanes+=($!)
  fi
  # Nothing waits for the fuzz build, and it takes less than the others.
  # The fuzz targets run for a fixed time, so they start once the ordinary
  # and the sanitizer builds have ended, and at the usual priority: each
  # then gets its share of the cores for its seconds. The package's two
  # builds take as long as the sanitizer lane, so they run at the usual
  # priority too (at a lower one they waited for every other build).
  if [[ $want_fuzz == 1 ]]; then
    { step_nice=10 step fuzz-build fuzz_build && wait_for_steps build asan-build && step fuzz fuzz; } &
    lanes+=($!)
  fi
  step package package &
  lanes+=($!)
  local lane
  for lane in "${lanes[@]}"; do wait "$lane" || true; done
}

if step install-deps deps; then
  if [[ $side_by_side == 0 ]]; then
    echo "test: $jobs cores: the steps run one after another"
    in_order || true
  else
    echo "test: $jobs cores: the steps run side by side"
    side_by_side
  fi
fi

echo "test: the steps' times (wall, and processor time of all its processes):"
sort -k2 -n -r "$logs/times" | while read -r name took status cpu; do
  printf '  %-14s %4d s  %5d s%s\n' "$name" "$took" "$cpu" "$([[ $status == 0 ]] || echo "  FAILED")"
done
if [[ -s $logs/failed ]]; then
  echo "test: FAILED after $((SECONDS - started)) s: $(tr '\n' ' ' <"$logs/failed")(logs in $logs)" >&2
  exit 1
fi
echo "test: every step passed in $((SECONDS - started)) s"
