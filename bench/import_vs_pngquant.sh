#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# glimmerly-cli import against pngquant at its default settings and against
# ImageMagick's convert -colors N on natural photos: the colour photographs
# Debian's python3-skimage ships as its sample data (an astronaut, a cat, a
# cup of coffee, a motorcycle, a rocket, a retina, a deep sky, a stained
# tissue), fetched with apt-get download and unpacked with dpkg-deb -x into
# a scratch folder that is removed at the end; the JPEGs are made PNGs
# (pngquant reads only PNG) by Pillow. 56 and 256 colours, dithered and not,
# first on every core and then restricted to two (taskset -c 0,1).
# It prints each tool's PSNR over the RGB pixels against the source
# (ImageMagick's compare), our PSNR less pngquant's, our CPU time (user +
# system) over ImageMagick's and our wall time over pngquant's, each the
# mean of hyperfine's runs of the whole process; given a second
# glimmerly-cli as BASELINE=path, also our CPU time over that one's. The
# machine's load average is printed with each part: the ratios mean little
# on a busy machine.
# Usage: [BASELINE=old/glimmerly-cli] [CORES="all 2"] [PICTURES="astronaut ..."]
#        bench/import_vs_pngquant.sh [path/to/glimmerly-cli] [runs]
# Needs apt-get and dpkg-deb (Debian's sources reachable), hyperfine,
# pngquant, taskset, /usr/bin/python3 with Pillow, convert and compare.
set -euo pipefail
cli=$(realpath "${1:-build/glimmerly-cli}")
runs=${2:-5}
baseline=${BASELINE:+$(realpath "$BASELINE")}
cores_list=${CORES:-all 2}
pictures=${PICTURES:-astronaut chelsea coffee ihc rocket motorcycle_left hubble_deep_field retina}
for tool in hyperfine apt-get dpkg-deb /usr/bin/pngquant /usr/bin/taskset /usr/bin/convert /usr/bin/compare /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The photos: the package is fetched as the user running the script, into
# the scratch folder (apt may warn that it could not drop its privileges).
(cd "$work" && apt-get download python3-skimage >/dev/null 2>&1) || {
  echo "apt-get download python3-skimage failed (is 'apt-get update' needed?)" >&2; exit 1; }
dpkg-deb -x "$work"/python3-skimage_*.deb "$work/deb"
data=$(find "$work/deb" -type d -path '*/skimage/data' | head -n 1)
[ -n "$data" ] || { echo "python3-skimage holds no skimage/data folder" >&2; exit 1; }
/usr/bin/python3 - "$data" "$work" $pictures <<'PY'
import os, sys
from PIL import Image
data, work, names = sys.argv[1], sys.argv[2], sys.argv[3:]
for name in names:
    for ext in ('.png', '.jpg'):
        path = os.path.join(data, name + ext)
        if os.path.exists(path):
            Image.open(path).convert('RGB').save(os.path.join(work, name + '.png'))
            break
    else:
        sys.exit('no photo named %s in the package' % name)
PY

measure() {  # prints "wall_ms cpu_ms": hyperfine's means of one command
  hyperfine -N --runs "$runs" --warmup 1 --export-json "$work/t.json" "$1" >/dev/null 2>&1
  /usr/bin/python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.1f %.1f' % (r['mean']*1000, (r['user']+r['system'])*1000))" "$work/t.json"
}
psnr() { { /usr/bin/compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | awk '{printf "%.2f", $1}'; }

for cores in $cores_list; do
  if [ "$cores" = all ]; then pin=""; label="all $(nproc) cores"; else pin="/usr/bin/taskset -c 0,1 "; label="2 cores (taskset -c 0,1)"; fi
  echo "== $label (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  printf "%-17s %5s %4s %-6s %8s %8s %8s %8s %9s %9s %9s %9s %9s\n" picture Kpx N dither "ours dB" "pq dB" "IM dB" "-pq dB" \
    "ours ms" "IM cpu" "cpu/IM" "wall/pq" "cpu/base"
  for pic in $pictures; do
    src="$work/$pic.png"
    kpx=$(/usr/bin/python3 -c "from PIL import Image; import sys; w, h = Image.open(sys.argv[1]).size; print(w * h // 1024)" "$src")
    for n in 56 256; do
      for dither in on off; do
        if [ "$dither" = on ]; then
          flag=--dither
          pq="/usr/bin/pngquant $n --force --output $work/pq.png $src"
          im="/usr/bin/convert $src -dither FloydSteinberg -colors $n BMP3:$work/im.bmp"
        else
          flag=--no-dither
          pq="/usr/bin/pngquant $n --nofs --force --output $work/pq.png $src"
          im="/usr/bin/convert $src +dither -colors $n BMP3:$work/im.bmp"
        fi
        read -r ours_wall ours_cpu < <(measure "$pin$cli import $src $work/ours.BMP --colors $n $flag")
        read -r pq_wall pq_cpu < <(measure "$pin$pq")
        read -r im_wall im_cpu < <(measure "$pin$im")
        base_cpu=0
        if [ -n "$baseline" ]; then
          read -r _ base_cpu < <(measure "$pin$baseline import $src $work/base.BMP --colors $n $flag")
        fi
        d_ours=$(psnr "$src" "$work/ours.BMP"); d_pq=$(psnr "$src" "$work/pq.png"); d_im=$(psnr "$src" "$work/im.bmp")
        /usr/bin/python3 -c "
import sys
pic, kpx, n, dither, do, dp, di, ow, oc, pw, pc, iw, ic, bc = sys.argv[1:]
base = '%9.2f' % (float(oc) / float(bc)) if float(bc) > 0 else '%9s' % '-'
print('%-17s %5s %4s %-6s %8s %8s %8s %+8.2f %9.0f %9.0f %9.2f %9.2f %s' % (pic, kpx, n, dither, do, dp, di,
      float(do) - float(dp), float(oc), float(ic), float(oc) / float(ic), float(ow) / float(pw), base))
" "$pic" "$kpx" "$n" "$dither" "$d_ours" "$d_pq" "$d_im" "$ours_wall" "$ours_cpu" "$pq_wall" "$pq_cpu" "$im_wall" "$im_cpu" "$base_cpu"
      done
    done
  done
done
echo "(ours ms: our CPU time; IM cpu: ImageMagick's CPU time; cpu/base: our CPU time over BASELINE's;"
echo " load average at the end $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
