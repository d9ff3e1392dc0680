#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times glimmerly-cli tile and reduce against ImageMagick's convert doing the
# nearest equivalent (halve the width and crop to 320x400; reduce to 56
# colours), as whole processes on the same input, and prints the ratios.
# Usage: bench/cli_vs_convert.sh [path/to/glimmerly-cli] [runs]
# Needs hyperfine, /usr/bin/python3 with Pillow (to make the inputs) and /usr/bin/convert.
set -euo pipefail
cli=${1:-build/glimmerly-cli}
runs=${2:-60}
for tool in hyperfine /usr/bin/convert /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
work = sys.argv[1]
pal = [v for i in range(256) for v in (i, 255 - i, (i * 7) % 256)]
def make(name, w, h, colors):
    im = Image.new("P", (w, h))
    im.putpalette(pal)
    im.putdata([(x // 3 + y * 7) % colors for y in range(h) for x in range(w)])
    im.save(f"{work}/{name}")
make("wide.bmp", 640, 480, 200)
make("static.bmp", 320, 400, 120)
PY

# hyperfine's mean of one command, in milliseconds.
mean_ms() {
  hyperfine -N --warmup 5 --runs "$runs" --export-json "$work/t.json" "$1" >/dev/null 2>&1
  /usr/bin/python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000))' "$work/t.json"
}

compare() {
  local what=$1 ours=$2 theirs=$3
  local a b
  a=$(mean_ms "$ours")
  b=$(mean_ms "$theirs")
  printf '%-7s glimmerly-cli %7.2f ms   convert %7.2f ms   ratio %.3f\n' "$what" "$a" "$b" \
    "$(/usr/bin/python3 -c "print($a / $b)")"
}

compare tile "$cli tile $work/wide.bmp $work/tiled.bmp" \
  "/usr/bin/convert $work/wide.bmp -sample 50%x100% -crop 320x400+0+0 +repage -type Palette BMP3:$work/tiled-im.bmp"
compare reduce "$cli reduce $work/static.bmp $work/reduced.bmp --colors 56" \
  "/usr/bin/convert $work/static.bmp -colors 56 -type Palette BMP3:$work/reduced-im.bmp"
