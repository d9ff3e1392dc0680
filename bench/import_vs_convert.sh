#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Quality and time of glimmerly-cli import against ImageMagick's
# convert -colors N on the same photo-like pictures, at 56, 128 and 256
# colours, dithered (both tools' default) and not. Quality is the PSNR over
# the RGB pixels against the source picture, measured by ImageMagick's
# compare for both; time is hyperfine's mean of the whole process.
# Usage: bench/import_vs_convert.sh [path/to/glimmerly-cli] [runs]
# Needs hyperfine, /usr/bin/python3 with Pillow, convert and compare.
set -euo pipefail
cli=${1:-build/glimmerly-cli}
runs=${2:-5}
for tool in hyperfine /usr/bin/convert /usr/bin/compare /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Three pictures of 1024x768 with what photographs have: smooth skies,
# fine texture, strong colours and sensor grain.
/usr/bin/python3 - "$work" <<'PY'
import sys, math, random
from PIL import Image, ImageFilter
work = sys.argv[1]
W, H = 1024, 768
random.seed(7)
def grain(im, amount):
    noise = Image.effect_noise((W, H), amount).convert("RGB")
    return Image.blend(im, noise, 0.08)

# A landscape: sky gradient, sun, hills with texture.
sky = Image.new("RGB", (W, H))
px = sky.load()
for y in range(H):
    v = y / H
    for x in range(W):
        u = x / W
        sun = math.exp(-((u - 0.7) ** 2 + (v - 0.25) ** 2) * 40)
        r, g, b = 70 + 130 * v + 170 * sun, 120 + 70 * v + 120 * sun, 230 - 160 * v - 40 * sun
        if v > 0.58 + 0.1 * math.sin(u * 6.3) + 0.03 * math.sin(u * 41):
            t = math.sin(u * 180) * math.sin(v * 140)
            r, g, b = 50 + 40 * t + 60 * v, 90 + 70 * v + 25 * t, 30 + 30 * u
        px[x, y] = (int(min(255, max(0, r))), int(min(255, max(0, g))), int(min(255, max(0, b))))
grain(sky, 40).save(f"{work}/landscape.png")

# A portrait-like picture: soft skin tones, a blurred background of many colours.
bg = Image.new("RGB", (W // 16, H // 16))
bg.putdata([(random.randrange(256), random.randrange(256), random.randrange(256)) for _ in range(W // 16 * H // 16)])
bg = bg.resize((W, H), Image.BICUBIC).filter(ImageFilter.GaussianBlur(12))
face = Image.radial_gradient("L").resize((W // 2, H * 3 // 4))
skin = Image.merge("RGB", [face.point(lambda a: 235 - a // 3), face.point(lambda a: 190 - a // 2), face.point(lambda a: 160 - a // 2)])
mask = face.point(lambda a: 255 if a < 200 else 0).filter(ImageFilter.GaussianBlur(6))
bg.paste(skin, (W // 4, H // 8), mask)
grain(bg, 30).save(f"{work}/portrait.png")

# A saturated scene: many bright hues, sharp edges and gradients.
scene = Image.new("RGB", (W, H))
px = scene.load()
for y in range(H):
    for x in range(W):
        a = math.atan2(y - H / 2, x - W / 2)
        d = math.hypot(x - W / 2, y - H / 2) / 400
        h = (a / (2 * math.pi) + d * 0.3) % 1
        k = int(h * 6)
        f = h * 6 - k
        c = [(1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1), (1, 0, 1 - f)][k % 6]
        s = 0.5 + 0.5 * math.cos(d * 9)
        px[x, y] = tuple(int(255 * (s * ch + (1 - s) * 0.2)) for ch in c)
grain(scene, 30).save(f"{work}/colours.png")
PY

mean_ms() {  # hyperfine's mean of one command, in milliseconds
  hyperfine -N --runs "$runs" --warmup 1 --export-json "$work/t.json" "$1" >/dev/null 2>&1
  /usr/bin/python3 -c "import json,sys; print('%.0f' % (json.load(open(sys.argv[1]))['results'][0]['mean'] * 1000))" "$work/t.json"
}
psnr() {  # ImageMagick's PSNR of $2 against $1, in dB
  /usr/bin/compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{printf "%.2f", $1}'
}

printf "%-10s %6s %-9s %9s %9s %10s %10s\n" picture colors dither "ours ms" "IM ms" "ours dB" "IM dB"
for pic in landscape portrait colours; do
  src="$work/$pic.png"
  for n in 56 128 256; do
    for dither in on off; do
      if [ "$dither" = on ]; then ours_flag=--dither; im_flag=-dither; im_method=FloydSteinberg
      else ours_flag=--no-dither; im_flag=+dither; im_method=; fi
      ours="$cli import $src $work/ours.BMP --colors $n $ours_flag"
      if [ -n "$im_method" ]; then im="/usr/bin/convert $src -dither $im_method -colors $n BMP3:$work/im.bmp"
      else im="/usr/bin/convert $src $im_flag -colors $n BMP3:$work/im.bmp"; fi
      t_ours=$(mean_ms "$ours")
      t_im=$(mean_ms "$im")
      printf "%-10s %6s %-9s %9s %9s %10s %10s\n" "$pic" "$n" "$dither" "$t_ours" "$t_im" \
        "$(psnr "$src" "$work/ours.BMP")" "$(psnr "$src" "$work/im.bmp")"
    done
  done
done
