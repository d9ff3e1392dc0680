#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages of the commit checked out (scripts/package.sh:
# dpkg-buildpackage -us -uc -b in a tree exported from HEAD) and checks them
# without installing them into this system:
# - lintian --pedantic: no error, no pedantic tag, no warning but
#   initial-upload-closes-no-bugs, only the informational tags listed below;
#   on the source package, made from HEAD as for an upload, no tag at all;
# - the control fields: the maintainer of debian/control, no link, the
#   relations each package must have, Replaces/Breaks on the single package
#   of before, no Qt for glimmerly-cli;
# - every file in exactly one package and under /usr; the programs linked to
#   the shared libimagequant, libstb and libgomp (readelf -d);
# - the three packages installed by dpkg over a single package of before
#   that holds all their files, in a throwaway root;
# - the packages unpacked together into a throwaway root, with the desktop's
#   search paths pointed there: each program's --version and --help, the
#   MIME type told by contents and the thumbnailer drawing every file of the
#   type, the manual pages dated by debian/changelog, the desktop file, the
#   AppStream metadata and the bash completion;
# - a second build of the same commit in the same folder, with another
#   umask, time zone and locale: byte-identical .deb files.
#   check_package.sh
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-package.XXXXXX")
second_build=
# On an early exit the second build is let finish before its folder goes.
cleanup() {
  [[ -z $second_build ]] || wait "$second_build" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Both builds compile in one folder through one private ccache, when ccache
# is installed: the second build then takes the first's object files for
# every compilation whose input is the same (ccache's key holds the
# preprocessed source, every argument, the compiler and the folder), and
# redoes everything else: the compilations whose input differs, the links,
# the help file, icons and manual pages, and every step of debhelper and
# dpkg-deb. What the comparison cannot see then is a compiler giving two
# outputs for one input, which GCC does not do without link-time
# optimisation (not used here). Without ccache the second build compiles
# everything again.
build=$work/build
cache=
command -v ccache >/dev/null && cache=$work/ccache
# Both builds, and the source package, are of the commit checked out now,
# whatever is committed while they run.
commit=$(git -C "$top" rev-parse HEAD)
package() {
  BUILD_DIR=$build PACKAGE_CCACHE_DIR=$cache PACKAGE_COMMIT=$commit GLIMMERLY_WERROR=ON "$top/scripts/package.sh"
}
started=$SECONDS
mapfile -t built < <(package)
[[ ${#built[@]} -gt 0 ]] || { echo "check_package: the build made no package" >&2; exit 1; }
echo "check_package: first build in $((SECONDS - started)) s"
first=$work/first
mkdir "$first"
cp "${built[@]}" "$build"/*.changes "$build"/*.buildinfo "$first/"
changes=$(ls "$first"/*.changes)
version=$(sed -n 's/^Version: //p' "$changes")
upstream=${version%-*}
# The second build runs while the first's packages are checked.
(
  umask 0002
  TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 package >"$work/second.list" 2>"$work/second.err"
) &
second_build=$!
debs=()
for deb in "${built[@]}"; do
  [[ $deb == *-dbgsym_* ]] || debs+=("$first/$(basename "$deb")")
done
deb_of() { ls "$first/$1_"*.deb; }
field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }

# lintian: the informational tags that stay, each for its reason (the list
# in docs/package.md says the same).
#   hardening-no-fortify-functions on dunrik: built with _FORTIFY_SOURCE
#     like the others; lintian counts the calls whose sizes the compiler
#     could not know, such as recv into a buffer sized at run time.
#   spelling-error-in-binary: the compiler stores strings such as "no
#     longer" and "default" in pieces inside instructions, and lintian
#     reads the bytes between them as words ("lon", "mor", "defaulH").
allowed_info='^I: (dunrik: hardening-no-fortify-functions \[usr/bin/dunrik\]|glimmerly(-cli)?: spelling-error-in-binary (lon long|mor more|defaulH default) \[usr/bin/glimmerly(-cli)?\])$'
lintian_out=$(lintian --pedantic --display-info "$changes" 2>&1 | grep -v '^running with root privileges' || true)
bad=$(grep -E '^[EWPIXO]: ' <<<"$lintian_out" | grep -v -E ': initial-upload-closes-no-bugs ' |
  grep -v -E "$allowed_info" || true)
if [[ -z $bad ]] && ! grep -q -v -E '^[EWPIXO]: |^N: ' <<<"$lintian_out"; then
  pass "lintian --pedantic: $(grep -c '^I: ' <<<"$lintian_out" || true) known informational tags," \
    "$(grep -c ': initial-upload-closes-no-bugs ' <<<"$lintian_out" || true) initial-upload-closes-no-bugs"
else
  fail "lintian --pedantic:"$'\n'"${bad:-$lintian_out}"
fi

# The source package too, as it would be uploaded: the upstream tarball
# of the commit without debian/, then dpkg-source over the whole tree.
source_lint() {
  local dir=$work/source upstream_dir
  upstream_dir=$dir/glimmerly-$upstream
  mkdir -p "$upstream_dir"
  git -C "$top" archive --format=tar --prefix="glimmerly-$upstream/" "$commit" -- . ':!debian' |
    xz -T0 -6 >"$dir/glimmerly_$upstream.orig.tar.xz"
  git -C "$top" archive --format=tar "$commit" | tar -x -C "$upstream_dir"
  (cd "$dir" && dpkg-source -b "glimmerly-$upstream" >/dev/null)
  lintian --pedantic --display-info "$dir"/*.dsc 2>&1 | grep -v '^running with root privileges' || true
}
if source_out=$(source_lint 2>&1) && ! grep -q -E '^[EWPI]: |^[^NXO]' <<<"$source_out"; then
  pass "lintian --pedantic on the source package: no tag"
else
  fail "lintian --pedantic on the source package:"$'\n'"$source_out"
fi

# Control fields.
maintainer=$(sed -n 's/^Maintainer: //p' "$top/debian/control")
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  [[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] || fail "$name: Maintainer is not debian/control's"
  links=$(dpkg-deb -f "$deb" Homepage Bugs Vcs-Git Vcs-Browser)
  [[ -z $links ]] || fail "$name: a link that leads nowhere: $links"
done
relations() { field "$1" "$2" | tr -d ' ' | tr ',' '\n'; }
has_relation() {
  local package=$1 kind=$2 wanted=$3
  if relations "$package" "$kind" | grep -q -x -F "$wanted"; then
    pass "$package $kind $wanted"
  else
    fail "$package: $kind lacks $wanted ($(field "$package" "$kind"))"
  fi
}
has_relation glimmerly Depends "glimmerly-cli(=$version)"
has_relation glimmerly Depends qt6-wayland
has_relation glimmerly Recommends mtools
has_relation glimmerly Recommends qt6-gtk-platformtheme
has_relation glimmerly-cli Recommends mtools
for tool in qemu-utils libnbd-bin fuse3 plymouth-label; do has_relation glimmerly-cli Suggests "$tool"; done
# The single package of before was glimmerly 1.0: each package that took
# files from it replaces it and breaks it below this version.
for moved in glimmerly-cli dunrik; do
  has_relation "$moved" Replaces "glimmerly(<<$version)"
  has_relation "$moved" Breaks "glimmerly(<<$version)"
done
dpkg --compare-versions "$upstream" lt "$version" || fail "$upstream is not older than $version"
for shared in libimagequant0 libstb0 libgomp1; do
  relations glimmerly-cli Depends | grep -q "^$shared(" || fail "glimmerly-cli does not depend on $shared"
done
if relations glimmerly-cli Depends | grep -q -i qt; then
  fail "glimmerly-cli depends on Qt: $(field glimmerly-cli Depends)"
else
  pass "glimmerly-cli depends on no Qt"
fi
[[ $(field dunrik Section) == net ]] || fail "dunrik's section is $(field dunrik Section)"
[[ $(field glimmerly Section) == graphics ]] || fail "glimmerly's section is $(field glimmerly Section)"

# Every file in one package, everything under /usr.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}'; }
for deb in "${debs[@]}"; do files_of "$deb"; done | sort >"$work/files"
if dupes=$(uniq -d "$work/files") && [[ -n $dupes ]]; then
  fail "files in more than one package: $dupes"
else
  pass "each file in one package ($(wc -l <"$work/files") files)"
fi
if outside=$(grep -v -E '^\./usr/' "$work/files"); then
  fail "files outside /usr: $outside"
else
  pass "everything lies under /usr"
fi

root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
bin=$root/usr/bin
share=$root/usr/share

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for program in glimmerly glimmerly-cli; do
  for library in libimagequant.so.0 libstb.so.0 libgomp.so.1; do
    needed "$bin/$program" | grep -q -x -F "$library" || fail "$program does not load $library"
  done
done
if needed "$bin/glimmerly-cli" | grep -q -i qt; then
  fail "glimmerly-cli loads Qt: $(needed "$bin/glimmerly-cli" | tr '\n' ' ')"
else
  pass "glimmerly and glimmerly-cli load the shared libimagequant, libstb and libgomp; glimmerly-cli no Qt"
fi

# An upgrade from the single package of before: a glimmerly 1.0 holding every
# file the three packages hold (its documentation under its own name), then
# the three installed over it, in a root of their own (no maintainer
# script runs: the packages have none).
old=$work/old
mkdir -p "$old/DEBIAN"
tar -C "$root" --exclude=./usr/share/doc -cf - . | tar -C "$old" -xf -
mkdir -p "$old/usr/share/doc"
cp -r "$root/usr/share/doc/glimmerly" "$old/usr/share/doc/"
cat >"$old/DEBIAN/control" <<EOF
Package: glimmerly
Version: $upstream
Architecture: $(dpkg --print-architecture)
Maintainer: $maintainer
Description: the single package of before
EOF
dpkg-deb --root-owner-group -Zgzip -b "$old" "$work/glimmerly_$upstream.deb" >/dev/null
target=$work/installed
mkdir -p "$target/var/lib/dpkg/updates" "$target/var/lib/dpkg/info"
touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
in_target() { dpkg --root="$target" --force-not-root --force-depends --force-script-chrootless --log=/dev/null "$@"; }
if in_target -i "$work/glimmerly_$upstream.deb" >"$work/dpkg.log" 2>&1 &&
   in_target --auto-deconfigure -i "${debs[@]}" >>"$work/dpkg.log" 2>&1; then
  owners=$(in_target -S /usr/bin/glimmerly /usr/bin/glimmerly-cli /usr/bin/dunrik \
    /usr/share/thumbnailers/glimmerly.thumbnailer 2>&1 | sed 's/: .*//' | tr '\n' ' ')
  states=$(dpkg-query --admindir="$target/var/lib/dpkg" -W -f '${Package}=${Version}:${db:Status-Abbrev}\n' | tr -s ' ' | tr '\n' ' ')
  if [[ $owners == "glimmerly glimmerly-cli dunrik glimmerly-cli " &&
        $states == *"glimmerly=$version:ii"* && $states == *"glimmerly-cli=$version:ii"* && $states == *"dunrik=$version:ii"* ]]; then
    pass "the three packages install over the single package of before"
  else
    fail "after the upgrade: owners $owners; packages $states"
  fi
else
  fail "dpkg could not upgrade from the single package of before:"$'\n'"$(cat "$work/dpkg.log")"
fi

# The package's data first, then the system's (the common MIME types), as
# on a system where it is installed.
export XDG_DATA_DIRS=$share:/usr/share
export XDG_DATA_HOME=$work/data-home
export HOME=$work/home
mkdir -p "$HOME" "$XDG_DATA_HOME"
export PATH=$bin:$PATH

# --version and --help, on standard output, exit 0; glimmerly's without a display.
expect_stdout() {
  local what=$1 pattern=$2
  shift 2
  local out status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>"$work/err") || status=$?
  if [[ $status -ne 0 ]]; then
    fail "$what: exit $status: $(cat "$work/err")"
  elif [[ ! $out =~ $pattern ]]; then
    fail "$what: printed \"$out\""
  else
    pass "$what"
  fi
}
for program in glimmerly glimmerly-cli dunrik; do
  expect_stdout "$program --version" "^$program $upstream\$" "$bin/$program" --version
  expect_stdout "$program --help" "Usage: $program" "$bin/$program" --help
done
for command in $("$bin/glimmerly-cli" --help | awk '/^Commands:/ {on = 1; next} on && /^  [a-z]/ {print $1}'); do
  expect_stdout "glimmerly-cli $command --help" "^Usage: glimmerly-cli $command" "$bin/glimmerly-cli" "$command" --help
done

# The help file's About topic names the version it was written for.
grep -q "Glimmerly, version $upstream\." "$share/glimmerly/glimmerly.HLP" ||
  fail "the help file does not say \"Glimmerly, version $upstream.\""

# The MIME type and the thumbnailer: a file of the type, by its contents
# whatever its name, always gets a thumbnail; a bitmap of another kind, a
# driver and a .bmp are not of the type.
update-mime-database "$share/mime"
thumbnailer=$share/thumbnailers/glimmerly.thumbnailer
read -r -a exec_words <<<"$(sed -n 's/^Exec=//p' "$thumbnailer")"
try_exec=$(sed -n 's/^TryExec=//p' "$thumbnailer")
command -v "$try_exec" >/dev/null || fail "the thumbnailer's TryExec $try_exec is not in the package's bin"
grep -q '^MimeType=image/x-glimmerly-logo;$' "$thumbnailer" || fail "the thumbnailer is not for the logo type"
# The thumbnailer as a file manager runs it: its Exec line, split into
# words, with %i, %o and %s replaced.
thumbnail() {
  local words=()
  for w in "${exec_words[@]}"; do
    w=${w//%i/$1}
    w=${w//%o/$2}
    w=${w//%s/$3}
    words+=("$w")
  done
  "${words[@]}"
}
# A PNG's size: IHDR's width and height, big-endian, at bytes 16 and 20.
png_size() { od -A n -t u1 -j 16 -N 8 "$1" | awk '{printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8}'; }
# Little-endian bytes written over a file's own at an offset.
patch_bytes() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
"$bin/glimmerly-cli" generate "$work/anim.bmp" --seed 5 >/dev/null
"$bin/glimmerly-cli" merge "$work/anim.bmp" "$work/LOGO.SYS" >/dev/null
samples=$work/samples
mkdir "$samples"
cp "$work/LOGO.SYS" "$samples/LOGO.SYS"
cp "$work/LOGO.SYS" "$samples/renamed.bin"
# A still screen: the generated bitmap, no colour cycling, under Windows' names.
cp "$work/anim.bmp" "$samples/LOGOW.SYS"
cp "$work/anim.bmp" "$samples/LOGOS.SYS"
cp "$work/anim.bmp" "$samples/anim.bmp"
cp "$work/LOGO.SYS" "$samples/rle8.SYS" && patch_bytes "$samples/rle8.SYS" 30 '\001'
cp "$work/LOGO.SYS" "$samples/four-bit.SYS" && patch_bytes "$samples/four-bit.SYS" 28 '\004'
printf 'MZ\x90\x00 a driver, not a logo\n' >"$samples/HIMEM.SYS"
declare -A expected_type=(
  [LOGO.SYS]=image/x-glimmerly-logo [renamed.bin]=image/x-glimmerly-logo
  [LOGOW.SYS]=image/x-glimmerly-logo [LOGOS.SYS]=image/x-glimmerly-logo [anim.bmp]=image/bmp
)
before=$failures
for file in "$samples"/*; do
  name=$(basename "$file")
  type=$(xdg-mime query filetype "$file" 2>/dev/null || true)
  status=0
  rm -f "$work/thumb.png"
  thumbnail "$file" "$work/thumb.png" 256 2>/dev/null || status=$?
  drawn=no
  [[ $status -eq 0 && $(png_size "$work/thumb.png" 2>/dev/null) == 256x160 ]] && drawn=yes
  if [[ -n ${expected_type[$name]:-} && $type != "${expected_type[$name]}" ]]; then
    fail "xdg-mime says \"$type\" for $name, not ${expected_type[$name]}"
  elif [[ -z ${expected_type[$name]:-} && $type == image/x-glimmerly-logo ]]; then
    fail "xdg-mime claims $name as a logo"
  elif [[ $type == image/x-glimmerly-logo && $drawn == no ]]; then
    fail "$name is of the logo type but the thumbnailer drew none (exit $status)"
  elif [[ $status -ne 0 && ($status -ne 1 || -e $work/thumb.png) ]]; then
    fail "$name: the thumbnailer exited $status, thumbnail $([[ -e $work/thumb.png ]] && echo written || echo absent)"
  fi
done
[[ $failures -eq $before ]] && pass "xdg-mime names the logo type only for the files the thumbnailer draws"

# The manual pages render without a complaint, name themselves and carry
# the date of debian/changelog's newest entry.
date=$(date -u -d "@$(dpkg-parsechangelog -l "$top/debian/changelog" -S Timestamp)" +%Y-%m-%d)
for page in glimmerly glimmerly-cli dunrik; do
  file=$share/man/man1/$page.1.gz
  if rendered=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/err") && [[ ! -s $work/err ]] &&
     [[ $rendered == *NAME* ]] && [[ $(lexgrog "$file") == *"\"$page - "* ]] &&
     zcat "$file" | grep -q "^\.TH \"$page\" \"1\" \"$date\""; then
    pass "man page $page(1)"
  else
    fail "man page $page(1): $(cat "$work/err") $(lexgrog "$file" 2>&1) $(zcat "$file" | grep '^\.TH')"
  fi
done

if out=$(desktop-file-validate "$share/applications/glimmerly.desktop" 2>&1) && [[ -z $out ]]; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate: $out"
fi
grep -q '^Exec=glimmerly %F$' "$share/applications/glimmerly.desktop" || fail "the desktop file does not pass files to glimmerly"
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
if out=$(appstreamcli validate --pedantic --no-net --explain "$metainfo" 2>&1); then
  pass "appstreamcli validate --pedantic"
else
  fail "appstreamcli validate --pedantic: $out"
fi
grep -q "<release version=\"$upstream\"" "$metainfo" || fail "the metainfo's newest release is not $upstream"

# bash completion: commands, a command's options, an option's values.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _glimmerly_cli glimmerly-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/glimmerly-cli" "$@"
}
before=$failures
[[ $(complete_words glimmerly-cli th) == thumbnail ]] || fail "completion of \"th\": $(complete_words glimmerly-cli th)"
[[ $(complete_words glimmerly-cli merge a.bmp --fr) == --front ]] || fail "completion of merge's --fr"
[[ $(complete_words glimmerly-cli merge a.bmp --front s) == static ]] || fail "completion of --front's value"
[[ $(complete_words glimmerly-cli frame l.SYS 3 o.png --shape 4) == 4:3 ]] || fail "completion of frame's --shape value"
[[ -z $(complete_words glimmerly-cli generate g.bmp --shape 4) ]] || fail "generate's --shape offered a screen shape"
[[ $(complete_words glimmerly-cli pl) == plymouth ]] || fail "completion of \"pl\": $(complete_words glimmerly-cli pl)"
[[ $(complete_words glimmerly-cli plymouth l.SYS d --up) == --update-initramfs ]] || fail "completion of plymouth's --up"
[[ -z $(complete_words glimmerly-cli plymouth l.SYS d --name L) ]] || fail "plymouth's --name offered a screen file"
[[ $failures -eq $before ]] && pass "bash completion"

# The second build: the same packages, byte for byte.
started=$SECONDS
if wait "$second_build"; then
  second_build=
  echo "check_package: second build done $((SECONDS - started)) s after the checks"
  for deb in "${built[@]}"; do
    name=$(basename "$deb")
    if cmp -s "$first/$name" "$deb"; then
      pass "the second build's $name is byte-identical"
    else
      mkdir -p "$work/diff/a" "$work/diff/b"
      dpkg-deb -R "$first/$name" "$work/diff/a/$name"
      dpkg-deb -R "$deb" "$work/diff/b/$name"
      fail "the second build's $name differs: $(diff -r -q "$work/diff/a/$name" "$work/diff/b/$name" | head -5)"
    fi
  done
else
  second_build=
  fail "the second build failed:"$'\n'"$(tail -30 "$work/second.err")"
fi

if [[ $failures -ne 0 ]]; then
  echo "check_package: $failures failed" >&2
  exit 1
fi
echo "check_package: $(for deb in "${debs[@]}"; do basename "$deb"; done | tr '\n' ' ')pass"
