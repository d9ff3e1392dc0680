#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages of the named lists that are missing:
#   install-deps.sh build          what building and running the programs needs
#   install-deps.sh build test     and what the tests and benchmarks need
# Safe to run again: when everything is present it changes nothing and needs no root.
# With GLIMMERLY_SKIP_DEPS=1 it installs nothing, on any system: it names
# what is missing and leaves the build to what is installed.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ $# -gt 0 ]] || { echo "usage: install-deps.sh build|test ..." >&2; exit 2; }

wanted=()
for list in "$@"; do
  file=$here/packages-$list.txt
  [[ -f $file ]] || { echo "install-deps.sh: no package list $file" >&2; exit 2; }
  mapfile -t -O "${#wanted[@]}" wanted < <(grep -v -E '^\s*(#|$)' "$file")
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "This machine has no apt (it is not Debian or Ubuntu). Install the equivalents of these Debian packages" >&2
  echo "with your system's package manager, then run this command again:" >&2
  printf '  %s\n' "${wanted[@]}" >&2
  [[ ${GLIMMERLY_SKIP_DEPS:-0} != 0 ]] && exit 0
  echo "(Set GLIMMERLY_SKIP_DEPS=1 to build with what is installed.)" >&2
  exit 1
fi

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ ${GLIMMERLY_SKIP_DEPS:-0} != 0 ]]; then
  echo "GLIMMERLY_SKIP_DEPS is set, so these missing Debian packages are not installed: ${missing[*]}" >&2
  exit 0
fi

echo "Installing these missing Debian packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Test packages such as inetutils-telnetd would start services while they
# install; the test lists hold them back with a policy-rc.d that is removed
# again on every way out. The build list never needs this.
policy=/usr/sbin/policy-rc.d
made_policy=0
remove_policy() { [[ $made_policy -eq 1 ]] && "${sudo[@]}" rm -f "$policy"; made_policy=0; }
if [[ " $* " == *" test "* && ! -e $policy ]]; then
  trap remove_policy EXIT
  trap 'remove_policy; exit 130' INT TERM HUP
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
  "${sudo[@]}" chmod +x "$policy"
  made_policy=1
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
