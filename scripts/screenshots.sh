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
