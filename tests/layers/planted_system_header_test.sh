#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A system header where it does not belong must fail the layer check: in a
# copy of the tree, each row plants one include and expects the check to
# name that file and header.
#   planted_system_header_test.sh SOURCE_TREE
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# file|header: above the platform, in its shared part, in the wrong system's folder.
plants=(
  "logo/center.cpp|unistd.h"
  "logo/center.cpp|windows.h"
  "slots/bitmap_file.cpp|sys/stat.h"
  "platform/binary_file.cpp|unistd.h"
  "platform/replace_file.cpp|windows.h"
  "platform/paths.h|fcntl.h"
  "platform/posix/file_handle.cpp|windows.h"
  "platform/windows/file_handle.cpp|unistd.h"
  "platform/windows/file_status.cpp|sys/socket.h"
)
cp -r "$src/src" "$src/scripts" "$work/"
"$work/scripts/check-layers.sh" "$work" >/dev/null 2>&1 || fail "the check fails on the unchanged tree"
for plant in "${plants[@]}"; do
  file=${plant%%|*}
  header=${plant#*|}
  cp "$work/src/$file" "$work/saved"
  printf '#include <%s>\n' "$header" >>"$work/src/$file"
  out=$("$work/scripts/check-layers.sh" "$work" 2>&1) && fail "$file: the check passed <$header>"
  grep -q -F "src/$file includes the" <<<"$out" && grep -q -F "<$header>" <<<"$out" ||
    fail "$file: the check did not name <$header>: $out"
  cp "$work/saved" "$work/src/$file"
done
# The allowed places stay allowed.
printf '#include <fcntl.h>\n' >>"$work/src/platform/windows/file_status.cpp"
printf '#include <unistd.h>\n' >>"$work/src/platform/posix/file_status.cpp"
"$work/scripts/check-layers.sh" "$work" >/dev/null 2>&1 || fail "the check refused a header in its own system's folder"
exit $failed
