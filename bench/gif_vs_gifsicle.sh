#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The animated GIF of glimmerly-cli animate against gifsicle -O3 over the
# same frames: file size and time, for three logos made here (a still
# picture with a small moving band, rings filling the screen, one made by
# generate and merge), in both screen shapes; then three whose band keeps
# some colours from tick to tick (a cycle through black entries, entries
# in pairs, still letters over the band); then the generator's twenty
# shapes at their default settings, each generated and merged into a logo
# alone (named by the letters of its name). gifsicle is handed the cycle
# as plain whole frames (each frame as `frame` writes it, put together by
# Pillow without optimisation) and times only its optimisation. Every frame
# of our GIF, as Pillow composes it, is checked against `frame` at its tick.
# The work folder is on /dev/shm when there is one: ours makes its file
# durable before naming it and gifsicle does not, and the comparison is of
# the encoders, not of the disk's flush.
# Prints one line per logo and shape, then the medians of the ratios.
# Usage: bench/gif_vs_gifsicle.sh [path/to/glimmerly-cli] [runs]
# Needs hyperfine, gifsicle and /usr/bin/python3 with Pillow.
set -euo pipefail
cli=${1:-build/glimmerly-cli}
runs=${2:-3}
for tool in hyperfine gifsicle /usr/bin/python3 "$cli"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
shm=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=/dev/shm
work=$(mktemp -d "${TMPDIR:-$shm}/glimmerly-gif-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The two hand-made logos, written byte by byte: Pillow cannot set the
# important-colours field, which says where the cycling starts.
/usr/bin/python3 - "$work" <<'PY'
import math, struct, sys
work = sys.argv[1]
def logo(name, important, palette, pixel):
    rows = b"".join(bytes(pixel(x, y) for x in range(320)) for y in range(399, -1, -1))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    head = struct.pack("<2sIHHI", b"BM", 1078 + len(rows), 0, 0, 1078)
    info = struct.pack("<IiiHHIIiiII", 40, 320, 400, 1, 8, 0, len(rows), 0, 0, 256, important)
    with open(f"{work}/{name}.SYS", "wb") as f:
        f.write(head + info + table + rows)
ramp = [(i, 255 - i, (i * 5) % 256) for i in range(256)]
# A still picture in entries 0..199, a 50x20 band cycling 247..255.
def band(x, y):
    if 50 <= x < 100 and 100 <= y < 120:
        return 247 + (x + y) % 9
    return int(math.hypot(2 * (x - 160), y - 200) / 2) % 200
logo("band", 247, ramp, band)
# Rings over the whole screen in the cycled entries 10..255.
logo("rings", 10, ramp, lambda x, y: 10 + int(math.hypot(2 * (x - 160), y - 200) / 2) % 246)
# Three more where pixels keep their colour from tick to tick, so that a
# frame may write them transparent or in their colour. Each has a sky of
# 200 entries in pairs of one colour (rows of one colour, as drawings have).
sky = [(i // 2, i // 3, 100 + i // 2) for i in range(200)]
# gap: a band whose cycle 200..255 has colours in 200..223 only, the rest
# black, so a stretch of black moves along it; and a sun.
def gap(x, y):
    if y >= 370:
        return 200 + (x * 56 // 320) % 56
    if math.hypot(x - 160, (y - 180) * 0.8) < 60:
        return 199
    return y * 199 // 370
logo("gap", 200, sky + [(255, 40 + 8 * i, 0) for i in range(24)] + [(0, 0, 0)] * 32, gap)
# pairs: every band colour on two neighbouring entries, so half the band
# keeps its colour at each tick.
pairs = [(255, 40 + 16 * (i // 2), 10 * (i // 2)) for i in range(28)] + [(20 + 4 * (i // 2), 0, 200) for i in range(28)]
logo("pairs", 200, sky + pairs,
     lambda x, y: 200 + ((x + y // 2) * 56 // 160) % 56 if y >= 360 else y * 199 // 360)
# lettering: still letters in the sky's entries over a band of 56 colours.
def lettering(x, y):
    if y >= 350:
        if 40 <= x < 280 and 360 <= y < 390 and (x // 6) % 3 != 0 and ((y // 5) % 2 == 0 or (x // 6) % 3 == 1):
            return 5 + (x // 18) % 3
        return 200 + (x * 56 // 320 + (y - 350) // 4) % 56
    return y * 199 // 350
logo("lettering", 200, sky + [(255, 40 + 3 * i, 4 * i) for i in range(56)], lettering)
PY
"$cli" generate "$work/spiral.bmp" --shape Spiral --colors 64 --seed 1 >/dev/null
"$cli" merge "$work/spiral.bmp" "$work/generated.SYS" >/dev/null
# The twenty shapes, each at the generator's defaults, named by its letters.
shapes=()
for name in Brocade Circle "Diag Stripes" Diamond Ellipse "Fuzzy Circle" Half-Circle "Horz Stripes" \
            "Horz Waves" Mandelbrot "Mandel II" Moire Random Rectangle Sine Spinner Spiral Square \
            "Vert. Stripes" "Vert Waves"; do
  logo=${name//[^A-Za-z]/}
  "$cli" generate "$work/$logo.bmp" --shape "$name" >/dev/null
  "$cli" merge "$work/$logo.bmp" "$work/$logo.SYS" >/dev/null
  shapes+=("$logo")
done

# hyperfine's mean of one command, in milliseconds.
mean_ms() {
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/t.json" "$1" >/dev/null 2>&1
  /usr/bin/python3 -c 'import json,sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000))' "$work/t.json"
}

ratios="$work/ratios"
: >"$ratios"
# The first three are the goal's; the median over all comes after.
for logo in band rings generated gap pairs lettering "${shapes[@]}"; do
  for shape in 640x400 4:3; do
    tag="$logo-${shape/:/x}"
    frames=$("$cli" animate "$work/$logo.SYS" "$work/$tag.gif" --shape "$shape" | cut -d' ' -f1)
    mkdir -p "$work/$tag"
    for ((t = 0; t < frames; ++t)); do
      "$cli" frame "$work/$logo.SYS" "$t" "$work/$tag/$t.PNG" --shape "$shape"
    done
    # The whole frames for gifsicle, and the check of ours against them.
    /usr/bin/python3 - "$work/$tag" "$frames" "$work/$tag.gif" "$work/$tag-whole.gif" <<'PY'
import sys
from PIL import Image
folder, count, ours, whole = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
frames = [Image.open(f"{folder}/{t}.PNG") for t in range(count)]
frames[0].save(whole, save_all=True, append_images=frames[1:], duration=100, loop=0, optimize=False,
               disposal=1)
gif = Image.open(ours)
assert gif.n_frames == count, (gif.n_frames, count)
for t in range(count):
    gif.seek(t)
    assert gif.info.get("duration") == 100, gif.info.get("duration")
    if gif.convert("RGB").tobytes() != frames[t].convert("RGB").tobytes():
        sys.exit(f"{ours}: frame {t} differs from frame at tick {t}")
PY
    ours_ms=$(mean_ms "$cli animate $work/$logo.SYS $work/$tag.gif --shape $shape")
    theirs_ms=$(mean_ms "gifsicle -O3 $work/$tag-whole.gif -o $work/$tag-gifsicle.gif")
    ours_b=$(stat -c %s "$work/$tag.gif")
    theirs_b=$(stat -c %s "$work/$tag-gifsicle.gif")
    /usr/bin/python3 - "$tag" "$frames" "$ours_b" "$theirs_b" "$ours_ms" "$theirs_ms" "$ratios" <<'PY'
import sys
tag, frames, ob, tb, om, tm, ratios = sys.argv[1], int(sys.argv[2]), *map(float, sys.argv[3:7]), sys.argv[7]
print("%-18s %3d frames  ours %10d B %8.1f ms   gifsicle -O3 %10d B %8.1f ms   size %.4f  time %.3f"
      % (tag, frames, ob, om, tb, tm, ob / tb, om / tm))
with open(ratios, "a") as f:
    f.write("%f %f\n" % (ob / tb, om / tm))
PY
  done
done
/usr/bin/python3 - "$ratios" <<'PY'
import statistics, sys
rows = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
goal = rows[:6]  # band, rings and generated in both shapes
print("band, rings, generated: median size ratio %.5f (goal: at most 1.0), median time ratio %.3f (goal: at most 0.5)"
      % (statistics.median(r[0] for r in goal), statistics.median(r[1] for r in goal)))
print("all %d: median size ratio %.5f, median time ratio %.3f"
      % (len(rows), statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)))
shapes = rows[12:]  # the twenty generated shapes in both screen shapes
if shapes:
    print("the %d of the twenty shapes: largest size ratio %.5f (goal: at most 1.02), largest time ratio %.3f (goal: at most 0.5)"
          % (len(shapes), max(r[0] for r in shapes), max(r[1] for r in shapes)))
PY
