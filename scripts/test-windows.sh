#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs, built with mingw-w64 and run under Wine: builds
# glimmerly-cli.exe, dunrik.exe, the core's tests and the command line's
# with warnings as errors, runs the tests through ctest (the ones that need
# a Linux program, Pillow or ImageMagick are skipped, the files that need
# POSIX are not built), then runs a fixed set of commands
# with both the Linux build (BUILD_DIR, default build/) and the Windows one
# and compares every output: files byte for byte, text by lines (Windows
# ends its lines with "\r\n"), exit statuses. dunrik.exe and the Linux
# dunrik each meet the same scripted host on 127.0.0.1.
# One Wine server serves the whole run; the Wine prefix is made once, in
# the Windows build folder (WINDOWS_BUILD_DIR, default build-windows/).
# Without mingw-w64 or Wine it says so and does nothing.
#   test-windows.sh           build, test and compare
#   test-windows.sh --build   only build (no Linux build needed), so that the
#                             test command can build beside other work
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux=${BUILD_DIR:-$top/build}
win=${WINDOWS_BUILD_DIR:-$top/build-windows}
wine=/usr/lib/wine/wine64
started=$SECONDS
build_only=0
case ${1:-} in
  "") ;;
  --build) build_only=1 ;;
  *) echo "usage: test-windows.sh [--build]" >&2; exit 2 ;;
esac

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [[ ! -x $wine ]]; then
  echo "test-windows: no mingw-w64 (g++-mingw-w64-x86-64-posix) or no Wine (wine64), so the Windows build is not tested"
  exit 0
fi
if [[ $build_only == 0 ]]; then
  for program in glimmerly-cli dunrik; do
    [[ -x $linux/$program ]] || { echo "test-windows: no Linux $linux/$program to compare with; build it first" >&2; exit 1; }
  done
fi

"$top/scripts/build-windows-deps.sh" "$win/deps"

export WINEPREFIX=$win/wine-prefix WINEDEBUG=-all
# No Mono and no Gecko: console programs need neither, and the prefix is
# made without asking for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Arguments and file names pass between Linux and Wine as UTF-8.
export LC_ALL=C.UTF-8
# The server and Wine's own services start here, once, holding none of the
# pipes that ctest and the comparisons below wait on to close.
mkdir -p "$WINEPREFIX"
# (One left running for this prefix by an interrupted run serves as well.)
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine" wineboot >/dev/null 2>&1

cmake -S "$top" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DGLIMMERLY_WINDOWS_DEPS="$win/deps" \
  -DGLIMMERLY_WERROR=ON -DGLIMMERLY_TESTS=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$win" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if [[ $build_only == 1 ]]; then
  echo "test-windows: built in $((SECONDS - started)) s"
  exit 0
fi
ctest --test-dir "$win" --output-on-failure --parallel "$(nproc)"

# --- glimmerly-cli: the same commands on both sides --------------------------
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$work/linux" "$work/windows"
failures=0

# Pictures the commands start from, made by Pillow: a bitmap smaller than
# the logo (tile, center), one holding 0x1A bytes in its colour table and
# pixels (a text-mode read would end there), a 24-bit one (refused).
/usr/bin/python3 - "$work/linux" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
small = Image.new("P", (160, 100))
small.putpalette([(i * 7) % 256 for i in range(768)])
small.putdata([(x * 3 + y) % 200 for y in range(100) for x in range(160)])
small.save(folder + "/small.BMP")
ctrlz = Image.new("P", (320, 400))
ctrlz.putpalette([0x1A] * 30 + [(i * 5) % 256 for i in range(738)])
ctrlz.putdata([0x1A if (x + y) % 3 else (x // 8) % 64 for y in range(400) for x in range(320)])
ctrlz.save(folder + "/ctrlz.BMP")
Image.new("RGB", (320, 400), (10, 20, 30)).save(folder + "/deep.BMP")
# Pictures to import, in each decoder's format.
picture = Image.new("RGBA", (200, 150))
picture.putdata([((x * 5) % 256, (y * 7) % 256, ((x + y) * 3) % 256, 255 if x > 20 else 0)
                 for y in range(150) for x in range(200)])
picture.save(folder + "/picture.png")
picture.convert("RGB").save(folder + "/picture.jpg", quality=90)
picture.save(folder + "/picture.webp", lossless=True)
picture.convert("RGB").save(folder + "/picture.tga")
picture.save(folder + "/picture.gif")
PY
cp "$work/linux/"* "$work/windows/"

# The plymouth command is not built for Windows (Plymouth is Linux's boot
# splash): its entry in the help is left out of that comparison.
without_plymouth() { awk '/^  plymouth /{skip=1; next} skip && (/^$/ || /^  [a-z]/){skip=0} !skip'; }

# Runs glimmerly-cli with the same arguments on both systems and compares
# status, output and errors; LINUX_FILTER, where set, names a filter the
# Linux output goes through first.
both() {
  local status_l=0 status_w=0
  (cd "$work/linux" && "$linux/glimmerly-cli" "$@" 2>"$work/err-l" | "${LINUX_FILTER:-cat}" >"$work/out-l"; exit "${PIPESTATUS[0]}") || status_l=$?
  (cd "$work/windows" && "$wine" "$win/glimmerly-cli.exe" "$@" >"$work/out-w" 2>"$work/err-w") || status_w=$?
  local same=1
  [[ $status_l == "$status_w" ]] || same=0
  cmp -s "$work/out-l" <(tr -d '\r' <"$work/out-w") || same=0
  cmp -s "$work/err-l" <(tr -d '\r' <"$work/err-w") || same=0
  if [[ $same == 0 ]]; then
    echo "test-windows: glimmerly-cli $* differs (Linux status $status_l, Windows $status_w)" >&2
    diff <(cat "$work/out-l" "$work/err-l") <(tr -d '\r' <"$work/out-w"; tr -d '\r' <"$work/err-w") >&2 || true
    failures=$((failures + 1))
  fi
}

nonascii='logo-äö日本.BMP'
LINUX_FILTER=without_plymouth both --help
both generate --help
both generate gen.BMP --seed 7
both generate random.BMP --shape Random --seed 42 --colors 64 --width 3
both generate fuzzy.BMP --shape 5 --seed 9 --direction in --gradient 3 --color1 102030
both generate mandel.BMP --shape Mandelbrot --colors 16
both generate "$nonascii" --shape Spiral --seed 1
both generate bad.BMP --width 200
both info gen.BMP
both info ctrlz.BMP
both info "$nonascii"
both info small.BMP
both info deep.BMP
both info missing.BMP
both tile small.BMP tiled.BMP
both tile gen.BMP refused.BMP
both center small.BMP centered.BMP
both reduce gen.BMP reduced.BMP --colors 8
both reduce ctrlz.BMP ctrlz-reduced.BMP --colors 4 --foreground
both merge gen.BMP logo.SYS --static tiled.BMP
both merge random.BMP logo2.SYS --static centered.BMP --front static
both merge "$nonascii" logo3.SYS
both merge gen.BMP same.SYS --static gen.BMP
both merge gen.BMP gen.BMP
# Imports, dithered or not, byte for byte: libimagequant's palettes are the
# same on both sides, as the Windows build's qsort sorts in glibc's order
# (src/platform/windows/qsort.cpp); with msvcrt's, the GIF's imports to
# 256 colours put equal colours at other palette entries.
for picture in picture.png picture.jpg picture.webp picture.tga picture.gif; do
  both import "$picture" "plain-$picture.BMP" --no-dither --colors 64
  both import "$picture" "dithered-$picture.BMP" --fit
done
both import picture.png dithered-16.BMP --colors 16 --dither
both import picture.gif plain-256.BMP --no-dither --colors 256
both import picture.gif dithered-256.BMP --colors 256
both import missing.png nothing.BMP
both import small.BMP small.BMP
both info logo.SYS
both animate logo.SYS logo.GIF
both frame logo.SYS 5 frame.PNG
both frame logo2.SYS 0 "frame-äö.PNG"
# Replacing existing targets: the second run writes over the first's files.
both generate gen.BMP --seed 8
both merge gen.BMP logo.SYS --static tiled.BMP
both unknown-command

# What the Windows build refuses, with what it would need.
windows_refuses() {
  local status=0 want=$1; shift
  (cd "$work/windows" && "$wine" "$win/glimmerly-cli.exe" "$@" >"$work/out-w" 2>"$work/err-w") || status=$?
  if [[ $status != 1 ]] || ! grep -q "$want" "$work/err-w"; then
    echo "test-windows: glimmerly-cli.exe $* did not refuse with \"$want\" (status $status)" >&2
    failures=$((failures + 1))
  fi
}
windows_refuses "install needs GNU mtools" install logo.SYS disk.img
windows_refuses "uninstall needs GNU mtools" uninstall disk.img

if ! diff -r "$work/linux" "$work/windows" >&2; then
  echo "test-windows: the files glimmerly-cli.exe wrote differ from the Linux build's" >&2
  failures=$((failures + 1))
fi
# Nothing of a temporary file is left beside the targets.
if ls "$work/windows" | grep -q '_temp'; then
  echo "test-windows: a temporary file was left behind" >&2
  failures=$((failures + 1))
fi

# --- dunrik: one scripted host, both clients ------------------------------
# The host asks for three options and shows a line at once; the client's
# piped input comes once the host has the two refusals (six bytes) and says
# so in a file, so that the refusals come first. The host closes once it
# has the input's last byte, an Escape, and keeps every byte it received.
host() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import socket, sys
port_file, received_file, refused_file = sys.argv[1], sys.argv[2], sys.argv[3]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
server.settimeout(30)
open(port_file, "w").write(str(server.getsockname()[1]))
peer, _ = server.accept()
peer.settimeout(10)
peer.sendall(b"\xff\xfd\x01\xff\xfb\x03\xff\xfd\x18Hello from the host\r\n")
got = b""
try:
    while not got.endswith(b"\x1b"):
        block = peer.recv(4096)
        if not block:
            break
        got += block
        if len(got) >= 6 and len(got) - len(block) < 6:
            open(refused_file, "w").write("refused")
except socket.timeout:
    pass
peer.sendall(b"Bye\r\n")
peer.close()
open(received_file, "wb").write(got)
PY
}

dunrik_run() {
  local side=$1; shift
  rm -f "$work/port" "$work/refused"
  host "$work/port" "$work/received-$side" "$work/refused" &
  local host_pid=$!
  for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
  local status=0
  # (Should the refusals never come, the keys go after 10 s, and the comparison tells.)
  { for _ in $(seq 200); do [[ -e $work/refused ]] && break; sleep 0.05; done; printf 'typed keys\033'; } | timeout 30 "$@" 127.0.0.1 "$(cat "$work/port")" >"$work/dunrik-$side" 2>&1 || status=$?
  wait "$host_pid" || true
  echo "$status" >"$work/dunrik-status-$side"
}
dunrik_run linux "$linux/dunrik"
dunrik_run windows "$wine" "$win/dunrik.exe"
if ! cmp -s "$work/received-linux" "$work/received-windows" ||
   ! cmp -s "$work/dunrik-linux" "$work/dunrik-windows" ||
   ! cmp -s "$work/dunrik-status-linux" "$work/dunrik-status-windows"; then
  echo "test-windows: dunrik.exe and dunrik met the host differently" >&2
  od -c "$work/received-linux" >&2; od -c "$work/received-windows" >&2
  cat "$work/dunrik-linux" "$work/dunrik-windows" "$work/dunrik-status-linux" "$work/dunrik-status-windows" >&2
  failures=$((failures + 1))
fi
grep -q 'Hello from the host' "$work/dunrik-windows" || { echo "test-windows: dunrik.exe did not show the host's text" >&2; failures=$((failures + 1)); }
for args in "" "--help" "one two three" "127.0.0.1 70000" "127.0.0.1 no-such-service"; do
  # shellcheck disable=SC2086
  l=$("$linux/dunrik" $args 2>&1; echo "status $?")
  # shellcheck disable=SC2086
  w=$("$wine" "$win/dunrik.exe" $args 2>&1 | tr -d '\r'; echo "status ${PIPESTATUS[0]}")
  [[ $l == "$w" ]] || { echo "test-windows: dunrik $args: Linux said \"$l\", Windows \"$w\"" >&2; failures=$((failures + 1)); }
done

if [[ $failures -gt 0 ]]; then
  echo "test-windows: $failures comparisons failed" >&2
  exit 1
fi
echo "test-windows: the Windows build passed its tests and matched Linux ($(ls "$work/windows" | wc -l) files," \
  "$(wc -c <"$work/received-windows") bytes from dunrik.exe to the host) in $((SECONDS - started)) s"
