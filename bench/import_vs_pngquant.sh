#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# glimmerly-cli import against pngquant at its default settings and against
# ImageMagick's convert -colors N, in one run: three photo-like pictures of
# 1024x768 that the script makes itself, 56 and 256 colours, dithered and
# not, first on every core and then restricted to two (taskset -c 0,1).
# It prints each tool's PSNR over the RGB pixels against the source
# (ImageMagick's compare), our PSNR less pngquant's, our CPU time (user +
# system) over ImageMagick's and our wall time over pngquant's, each the
# mean of hyperfine's runs of the whole process. The machine's load average
# is printed with each part: the ratios mean little on a busy machine.
# Usage: bench/import_vs_pngquant.sh [path/to/glimmerly-cli] [runs]
# Needs hyperfine, pngquant, taskset, /usr/bin/python3 with Pillow, convert
# and compare.
set -euo pipefail
cli=$(realpath "${1:-build/glimmerly-cli}")
runs=${2:-5}
for tool in hyperfine /usr/bin/pngquant /usr/bin/taskset /usr/bin/convert /usr/bin/compare /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The pictures of bench/import_vs_convert.sh: a landscape, a portrait-like
# picture and a saturated scene, with grain.
sed -n '/^\/usr\/bin\/python3 - "\$work" <<.PY.$/,/^PY$/p' "$(dirname "$0")/import_vs_convert.sh" | sed '1d;$d' \
  > "$work/make.py"
/usr/bin/python3 "$work/make.py" "$work"

measure() {  # prints "wall_ms cpu_ms": hyperfine's means of one command
  hyperfine -N --runs "$runs" --warmup 1 --export-json "$work/t.json" "$1" >/dev/null 2>&1
  /usr/bin/python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.1f %.1f' % (r['mean']*1000, (r['user']+r['system'])*1000))" "$work/t.json"
}
psnr() { { /usr/bin/compare -metric PSNR "$1" "$2" null: 2>&1 || true; } | awk '{printf "%.2f", $1}'; }

for cores in all 2; do
  if [ "$cores" = all ]; then pin=""; label="all $(nproc) cores"; else pin="/usr/bin/taskset -c 0,1 "; label="2 cores (taskset -c 0,1)"; fi
  echo "== $label (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  printf "%-10s %4s %-6s %8s %8s %8s %8s %9s %9s %9s %9s %9s\n" picture N dither "ours dB" "pq dB" "IM dB" "-pq dB" \
    "ours ms" "pq ms" "IM cpu" "cpu/IM" "wall/pq"
  for pic in landscape portrait colours; do
    src="$work/$pic.png"
    for n in 56 256; do
      for dither in on off; do
        if [ "$dither" = on ]; then
          ours="$cli import $src $work/ours.BMP --colors $n --dither"
          pq="/usr/bin/pngquant $n --force --output $work/pq.png $src"
          im="/usr/bin/convert $src -dither FloydSteinberg -colors $n BMP3:$work/im.bmp"
        else
          ours="$cli import $src $work/ours.BMP --colors $n --no-dither"
          pq="/usr/bin/pngquant $n --nofs --force --output $work/pq.png $src"
          im="/usr/bin/convert $src +dither -colors $n BMP3:$work/im.bmp"
        fi
        read -r ours_wall ours_cpu < <(measure "$pin$ours")
        read -r pq_wall pq_cpu < <(measure "$pin$pq")
        read -r im_wall im_cpu < <(measure "$pin$im")
        d_ours=$(psnr "$src" "$work/ours.BMP"); d_pq=$(psnr "$src" "$work/pq.png"); d_im=$(psnr "$src" "$work/im.bmp")
        /usr/bin/python3 -c "
import sys
pic, n, dither, do, dp, di, ow, oc, pw, pc, iw, ic = sys.argv[1:]
print('%-10s %4s %-6s %8s %8s %8s %+8.2f %9.0f %9.0f %9.0f %9.2f %9.2f' % (pic, n, dither, do, dp, di,
      float(do) - float(dp), float(oc), float(pw), float(ic), float(oc) / float(ic), float(ow) / float(pw)))
" "$pic" "$n" "$dither" "$d_ours" "$d_pq" "$d_im" "$ours_wall" "$ours_cpu" "$pq_wall" "$pq_cpu" "$im_wall" "$im_cpu"
      done
    done
  done
done
echo "(ours ms: our CPU time; pq ms: pngquant's wall time; IM cpu: ImageMagick's CPU time;"
echo " load average at the end $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
