#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the screenshots for the AppStream metadata (which names them once
# they are published at an address that exists), into
# packaging/screenshots/: the window under Xvfb (display :65, or
# $SCREENSHOT_DISPLAY), opened on a generated background and on the logo
# merged from it, each file given on the command line.
#   scripts/screenshots.sh [path/to/build]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
out=$top/packaging/screenshots
display=${SCREENSHOT_DISPLAY:-65}
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is not installed" >&2; exit 1; }
done
if [[ -e /tmp/.X11-unix/X$display ]]; then
  echo "screenshots.sh: display :$display is taken; set SCREENSHOT_DISPLAY" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A portable copy keeps its settings beside itself, away from the user's
# and the build's.
cp "$build/glimmerly" "$build/glimmerly.HLP" "$work/"
printf '[Settings]\nCanDo640x400=1\n' >"$work/glimmerly.INI"
"$build/glimmerly-cli" generate "$work/Background.bmp" --shape 3 --gradient 1 --seed 11 >/dev/null
"$build/glimmerly-cli" merge "$work/Background.bmp" "$work/LOGO.SYS" >/dev/null

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
export DISPLAY=:$display
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

shoot() {  # name, the file to open
  (cd "$work" && exec ./glimmerly "$2") >"$work/glimmerly.log" 2>&1 &
  local app=$!
  pids+=("$app")
  local wid
  wid=$(xdotool search --sync --onlyvisible --name '^Glimmerly - Windows 95' | head -1)
  # The thumbnails are drawn once the file has been opened after the first showing.
  sleep 1.5
  import -window "$wid" "$work/$1.png"
  # No metadata (dates) in the file, so that an unchanged window gives unchanged bytes.
  convert "$work/$1.png" -strip "PNG8:$out/$1.png" 2>/dev/null || convert "$work/$1.png" -strip "$out/$1.png"
  kill "$app"
  wait "$app" 2>/dev/null || true
  echo "$out/$1.png: $(identify -format '%wx%h' "$out/$1.png")"
}
mkdir -p "$out"
shoot animation-page "$work/Background.bmp"
shoot logo-page "$work/LOGO.SYS"

# The Plymouth theme made from the same logo, as plymouthd shows it with a
# password prompt, for docs/plymouth.md. plymouthd reads its theme from the
# system's folders only, so (as the theme's test does) a private mount and
# network namespace binds a throwaway root's over them: root only.
if [[ $(id -u) != 0 ]] || ! command -v plymouthd >/dev/null || ! command -v openbox >/dev/null; then
  echo "screenshots.sh: the Plymouth theme's screenshot needs root, plymouthd and openbox; skipped" >&2
  exit 0
fi
mkdir -p "$work/root/etc/plymouth"
"$build/glimmerly-cli" plymouth "$work/LOGO.SYS" "$work/themes" --name glimmerly --install --root "$work/root" >/dev/null
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
unshare -m -n bash -c '
  set -e
  mount -t tmpfs glimmerly-run /run
  mount --bind "$1/root/usr/share/plymouth/themes" /usr/share/plymouth/themes
  mount --bind "$1/root/etc/plymouth/plymouthd.conf" /etc/plymouth/plymouthd.conf
  plymouthd --no-daemon --ignore-serial-consoles --kernel-command-line=splash &
  daemon=$!
  for _ in $(seq 100); do plymouth --ping && break; sleep 0.05; done
  plymouth show-splash
  plymouth ask-for-password --prompt="Please enter the passphrase for disk sda3" >/dev/null &
  ask=$!
  # The X11 window paints on X events: a few pointer moves while it settles.
  for _ in $(seq 10); do xdotool mousemove 1 1 mousemove 2 2; sleep 0.1; done
  import -window root "$1/plymouth.png"
  kill $ask
  plymouth quit
  wait $daemon
' _ "$work"
convert "$work/plymouth.png" -strip "PNG8:$top/docs/screenshot-plymouth.png" 2>/dev/null ||
  convert "$work/plymouth.png" -strip "$top/docs/screenshot-plymouth.png"
echo "$top/docs/screenshot-plymouth.png: $(identify -format '%wx%h' "$top/docs/screenshot-plymouth.png")"
