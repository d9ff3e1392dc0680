#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built Debian package without installing it: lintian (no error,
# no warning), nothing outside /usr, then the package unpacked into a
# throwaway root with the desktop's search paths pointed there: each
# program's --version and --help, the MIME type told by contents, the
# thumbnailer run as a file manager runs it, the manual pages, the desktop
# file, the AppStream metadata and the bash completion.
#   check_package.sh glimmerly_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# lintian: informational tags may stay (the note in README's install
# section says which and why); an error or a warning fails.
if lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1); then
  pass "lintian: no error, no warning"
else
  fail "lintian:"$'\n'"$lintian_out"
fi

if outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -E '^\./(usr/.*)?$'); then
  fail "files outside /usr: $outside"
else
  pass "everything lies under /usr"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
share=$root/usr/share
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
  expect_stdout "$program --version" "^$program $version\$" "$bin/$program" --version
  expect_stdout "$program --help" "Usage: $program" "$bin/$program" --help
done
for command in $("$bin/glimmerly-cli" --help | awk '/^Commands:/ {on = 1; next} on && /^  [a-z]/ {print $1}'); do
  expect_stdout "glimmerly-cli $command --help" "^Usage: glimmerly-cli $command" "$bin/glimmerly-cli" "$command" --help
done

# The help file's About topic names the version it was written for.
grep -q "Glimmerly, version $version\." "$share/glimmerly/glimmerly.HLP" ||
  fail "the help file does not say \"Glimmerly, version $version.\""

# The MIME type: a logo by its contents, whatever its name; another .SYS
# file is not claimed, and a bitmap named .bmp stays a bitmap.
update-mime-database "$share/mime"
"$bin/glimmerly-cli" generate "$work/anim.bmp" --seed 5 >/dev/null
"$bin/glimmerly-cli" merge "$work/anim.bmp" "$work/LOGO.SYS" >/dev/null
cp "$work/LOGO.SYS" "$work/renamed.bin"
printf 'MZ\x90\x00 a driver, not a logo\n' >"$work/HIMEM.SYS"
filetype() { xdg-mime query filetype "$1" 2>/dev/null; }
for logo in LOGO.SYS renamed.bin; do
  if [[ $(filetype "$work/$logo") == image/x-glimmerly-logo ]]; then
    pass "xdg-mime names the logo type for $logo"
  else
    fail "xdg-mime says \"$(filetype "$work/$logo")\" for $logo"
  fi
done
if [[ $(filetype "$work/HIMEM.SYS") == image/x-glimmerly-logo ]]; then
  fail "xdg-mime claims HIMEM.SYS as a logo"
else
  pass "xdg-mime leaves HIMEM.SYS alone ($(filetype "$work/HIMEM.SYS"))"
fi
if [[ $(filetype "$work/anim.bmp") == image/bmp ]]; then
  pass "xdg-mime keeps anim.bmp a bitmap"
else
  fail "xdg-mime says \"$(filetype "$work/anim.bmp")\" for anim.bmp"
fi

# The thumbnailer as a file manager runs it: its Exec line, split into
# words, with %i, %o and %s replaced.
thumbnailer=$share/thumbnailers/glimmerly.thumbnailer
read -r -a exec_words <<<"$(sed -n 's/^Exec=//p' "$thumbnailer")"
try_exec=$(sed -n 's/^TryExec=//p' "$thumbnailer")
command -v "$try_exec" >/dev/null || fail "the thumbnailer's TryExec $try_exec is not in the package's bin"
grep -q '^MimeType=image/x-glimmerly-logo;$' "$thumbnailer" || fail "the thumbnailer is not for the logo type"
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
if thumbnail "$work/LOGO.SYS" "$work/thumb.png" 256 && [[ $(png_size "$work/thumb.png") == 256x160 ]]; then
  pass "the thumbnailer writes a 256x160 PNG"
else
  fail "the thumbnailer wrote no 256x160 PNG"
fi
status=0
thumbnail "$work/HIMEM.SYS" "$work/none.png" 128 2>/dev/null || status=$?
if [[ $status -eq 1 && ! -e $work/none.png ]]; then
  pass "an invalid file gets no thumbnail and exit 1"
else
  fail "an invalid file: exit $status, thumbnail $([[ -e $work/none.png ]] && echo written || echo absent)"
fi

# The manual pages render without a complaint and name themselves.
for page in glimmerly glimmerly-cli dunrik; do
  file=$share/man/man1/$page.1.gz
  if rendered=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/err") && [[ ! -s $work/err ]] &&
     [[ $rendered == *NAME* ]] && [[ $(lexgrog "$file") == *"\"$page - "* ]]; then
    pass "man page $page(1)"
  else
    fail "man page $page(1): $(cat "$work/err") $(lexgrog "$file" 2>&1)"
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
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's newest release is not $version"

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

if [[ $failures -ne 0 ]]; then
  echo "check_package: $failures failed" >&2
  exit 1
fi
echo "check_package: $(basename "$deb") passes"
