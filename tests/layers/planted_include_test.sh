#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An include of a folder that only a comment names must be refused twice:
# by the layer check, in a copy of the tree with the include planted, and
# by the compiler, with the include folders the build gives that library.
#   planted_include_test.sh SOURCE_TREE BUILD_TREE
set -uo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Where the comment stands: a line of its own, or after the USES list.
plants=(
  "own-line|# glimmerly_reduce is named here and allows nothing."
  "after-uses|USES glimmerly_slots glimmerly_platform  # glimmerly_reduce"
)
for plant in "${plants[@]}"; do
  name=${plant%%|*}
  comment=${plant#*|}
  copy=$work/$name
  mkdir -p "$copy"
  cp -r "$src/src" "$src/scripts" "$copy/"
  if ! "$copy/scripts/check-layers.sh" "$copy" >/dev/null 2>&1; then
    fail "$name: the check fails on the unchanged tree"
    continue
  fi
  if [[ $name == own-line ]]; then
    echo "$comment" >>"$copy/src/logo/CMakeLists.txt"
  else
    sed -i "s|USES glimmerly_slots glimmerly_platform|$comment|" "$copy/src/logo/CMakeLists.txt"
    grep -q -F "$comment" "$copy/src/logo/CMakeLists.txt" || { fail "$name: no USES line to plant on"; continue; }
  fi
  sed -i 's|#include "logo/center.h"|#include "logo/center.h"\n#include "reduce/reduce_colors.h"|' "$copy/src/logo/center.cpp"
  out=$("$copy/scripts/check-layers.sh" "$copy" 2>&1) && fail "$name: the layer check passed the planted include"
  grep -q 'src/logo/center.cpp includes reduce/reduce_colors.h' <<<"$out" ||
    fail "$name: the layer check did not name the planted include: $out"
done

# The compiler, with the build's own command for a file of glimmerly_logo.
command=$(python3 - "$build/compile_commands.json" <<'PY'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("/src/logo/center.cpp"):
        args = shlex.split(entry["command"])
        keep, skip = [], False
        for a in args:
            if skip: skip = False; continue
            if a in ("-o", "-c", "-MF", "-MT"): skip = True; continue
            if a == "-MD" or a == entry["file"]: continue
            keep.append(a)
        print(shlex.join(keep))
        break
PY
)
[[ -n $command ]] || { echo "FAIL: no compile command for src/logo/center.cpp in $build" >&2; exit 1; }
printf '#include "slots/bitmap_file.h"\n' >"$work/allowed.cpp"
printf '#include "reduce/reduce_colors.h"\n' >"$work/planted.cpp"
eval "$command -fsyntax-only $work/allowed.cpp" || fail "the build refuses an include that glimmerly_logo uses"
eval "$command -fsyntax-only $work/planted.cpp" 2>/dev/null && fail "the build compiled the planted include"
exit $failed
