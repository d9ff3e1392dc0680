#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages of the commit checked out (HEAD; changes not
# committed are left out, as from an upload) into build-package/ (or
# $BUILD_DIR): the tree exported by git archive into a folder of its own,
# then `dpkg-buildpackage -us -uc -b` there, which runs debian/rules. Prints
# the paths of the packages made, one a line.
#   scripts/package.sh && sudo apt install ./build-package/*.deb
# GLIMMERLY_WERROR=ON makes warnings errors (the test command sets it).
# PACKAGE_COMMIT=commit builds that commit rather than HEAD.
# PACKAGE_CCACHE_DIR=folder compiles through ccache with that cache (the
# test command's second build of the same commit in the same folder). No base
# folder: ccache then hands the compiler the very arguments it would get
# without ccache.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build-package}
"$top/scripts/install-deps.sh" build
mkdir -p "$build"
build=$(cd "$build" && pwd)
source=$build/glimmerly
rm -rf "$source"
mkdir "$source"
git -C "$top" archive --format=tar "${PACKAGE_COMMIT:-HEAD}" | tar -x -C "$source"
out=$build
if [[ -n ${PACKAGE_CCACHE_DIR:-} ]]; then
  # None of the caller's ccache settings (a base folder, sloppiness) apply.
  for setting in $(compgen -e | grep '^CCACHE_' || true); do unset "$setting"; done
  export CCACHE_DIR=$PACKAGE_CCACHE_DIR CCACHE_CONFIGPATH=$PACKAGE_CCACHE_DIR/ccache.conf PATH=/usr/lib/ccache:$PATH
fi
package=$(sed -n '1s/ .*//p' "$source/debian/changelog")
rm -f "$out/${package}"_*.changes "$out/${package}"_*.buildinfo
for name in $(sed -n 's/^Package: //p' "$source/debian/control"); do
  rm -f "$out/${name}"_*.deb "$out/${name}-dbgsym"_*.deb
done
# A build error shows its output; a good build only the packages' names.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$source" && GLIMMERLY_WERROR=${GLIMMERLY_WERROR:-OFF} dpkg-buildpackage -us -uc -b -J"${GLIMMERLY_JOBS:-auto}") \
  >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
changes=$(ls "$out/${package}"_*.changes)
# The .changes file lists every package the build made.
sed -n '/^Files:/,/^[^ ]/s/^ .* \([^ ]*\.deb\)$/\1/p' "$changes" | sed "s|^|$out/|"
