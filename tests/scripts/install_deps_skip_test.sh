#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# GLIMMERLY_SKIP_DEPS=1 installs nothing, on Debian too: a copy of
# install-deps.sh whose list names a package that is not installed runs
# with an apt-get and a sudo that only record that they were called.
#   install_deps_skip_test.sh SOURCE_TREE
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

command -v dpkg-query >/dev/null || { echo "no dpkg-query: not Debian"; exit 77; }
mkdir -p "$work/scripts" "$work/bin"
cp "$src/scripts/install-deps.sh" "$work/scripts/"
echo "glimmerly-no-such-package-for-tests" >"$work/scripts/packages-probe.txt"
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 0\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

out=$(PATH="$work/bin:$PATH" GLIMMERLY_SKIP_DEPS=1 "$work/scripts/install-deps.sh" probe 2>&1) ||
  fail "exit status $? with GLIMMERLY_SKIP_DEPS=1: $out"
[[ -e $work/called ]] && fail "GLIMMERLY_SKIP_DEPS=1 still ran: $(cat "$work/called")"
grep -q 'glimmerly-no-such-package-for-tests' <<<"$out" || fail "the missing package is not named: $out"

# Without it the same copy goes on to apt, so the probe above meant something.
env -u GLIMMERLY_SKIP_DEPS PATH="$work/bin:$PATH" "$work/scripts/install-deps.sh" probe >/dev/null 2>&1
grep -q 'apt-get install' "$work/called" 2>/dev/null || fail "without GLIMMERLY_SKIP_DEPS apt-get was not reached"
exit $failed
